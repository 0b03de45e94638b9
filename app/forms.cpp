/*
 * Defines the program-wide instance variables, each null until CreateFormAs fills it. It also
 * keeps the destroy callbacks that CreateFormAs registers, and DestroyForms runs them.
 */
#include "app/forms.h"

#include <vector>

TAppForm *AppForm = nullptr;
TDataProt *DataProt = nullptr;
TOptionsDlg *OptionsDlg = nullptr;
TAboutDialog *AboutDialog = nullptr;
TPrintControlsDlg *PrintControlsDlg = nullptr;
TSelectProt *SelectProt = nullptr;
TSelectObj *SelectObj = nullptr;
TEditDetailsDlg *EditDetailsDlg = nullptr;

namespace forms {

namespace {
std::vector<std::function<void()>> &instances()
{
    static std::vector<std::function<void()>> list;
    return list;
}
} // namespace

void detail::registerInstance(std::function<void()> destroy) { instances().push_back(std::move(destroy)); }

void DestroyForms()
{
    auto &list = instances();
    while (!list.empty()) {
        // Each callback is popped before it runs, so the last one created is destroyed first, and
        // the loop ends once the list is empty.
        std::function<void()> destroy = std::move(list.back());
        list.pop_back();
        destroy();
    }
}

} // namespace forms
