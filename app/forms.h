#pragma once

#include <functional>
#include <new>
#include <utility>

// The program-wide instances: one object of each window class and of the data module,
// created once at start-up in this order and reachable everywhere by these names:
//   AppForm (TAppForm, app/mainwindow.h), DataProt (TDataProt, store/dataprot.h),
//   then the dialogs, as their windows are built: SelectProt, SelectObj, OptionsDlg,
//   AboutDialog, EditDetailsDlg, PrintControlsDlg.
class TAppForm;
class TDataProt;
class TOptionsDlg;
class TAboutDialog;
class TPrintControlsDlg;
class TSelectProt;
class TSelectObj;
class TEditDetailsDlg;

extern TAppForm *AppForm;
extern TDataProt *DataProt;
extern TOptionsDlg *OptionsDlg;
extern TAboutDialog *AboutDialog;
extern TPrintControlsDlg *PrintControlsDlg;
extern TSelectProt *SelectProt;
extern TSelectObj *SelectObj;
extern TEditDetailsDlg *EditDetailsDlg;

namespace forms {

namespace detail {
void registerInstance(std::function<void()> destroy);
}

// Creates an object into its program-wide variable. The variable holds the object's
// address before its constructor runs (constructors reach their own components
// through it) and is null again when the constructor throws; the error goes on.
template<class T, class V, class... Args> void CreateFormAs(V *&variable, Args &&...args)
{
    void *memory = ::operator new(sizeof(T));
    variable = static_cast<T *>(memory);
    try {
        new (memory) T(std::forward<Args>(args)...);
    } catch (...) {
        variable = nullptr;
        ::operator delete(memory);
        throw;
    }
    V **where = &variable;
    detail::registerInstance([where] {
        V *object = *where;
        *where = nullptr;
        delete object;
    });
}

template<class T, class... Args> void CreateForm(T *&variable, Args &&...args)
{
    CreateFormAs<T>(variable, std::forward<Args>(args)...);
}

// CreateFormAs makes an object of a class derived from the variable's (tests).

// Destroys the instances in the reverse order of their creation.
void DestroyForms();

} // namespace forms
