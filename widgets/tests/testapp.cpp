/*
 * Registers a global test environment that creates one QApplication before the first test and
 * destroys it after the last, because the widget tests need an application object.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

namespace {

// One QApplication for every test of the program (offscreen).
class QtEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        // Static, because QApplication keeps references to argc and argv, which must stay valid
        // while it exists.
        static int argc = 1;
        static char name[] = "widgets_tests";
        static char *argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

// The test framework takes ownership of the environment object.
[[maybe_unused]] testing::Environment *const environment = testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace
