#pragma once

class TApplication;

// Brings the program up and down: titles the application, creates the program-wide
// instances in their order, makes sure no other instance runs, sets the help file and
// runs the message loop. Every exception that escapes start-up is shown with the
// standard report and ends the program. Returns the process's exit code, 0 on every
// path.
//
// Test hook: with PLOMBINKI_TEST_QUIT_AFTER_SHOW=1 in the environment the program
// writes "plombinki: painted after <ms> ms" to standard error once the main window's
// register has been painted, and then closes the window as the exit command does.
int RunProgram(TApplication &app);

// Creates the program-wide instances in their order (app/forms.h) and binds the main
// window to the data module; an error leaves with the instances made so far alive.
void CreateProgramInstances();
// Destroys them in the reverse order.
void DestroyProgramInstances();
