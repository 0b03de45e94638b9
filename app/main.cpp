#include "app/startup.h"
#include "platform/application.h"

int main(int, char **argv)
{
    // The program reads no command-line arguments.
    int argc = 1;
    char *arguments[] = {argv[0], nullptr};
    TApplication app(argc, arguments);
    return RunProgram(app);
}
