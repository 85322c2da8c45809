// Program entry: initialise the application, title it, create the main window and run the
// event loop until the exit sequence ends it.
#include "toolkit/Application.h"
#include "ui/MainForm.h"
#include "ui/ModalSeam.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    using namespace knv;
    Application.Initialize();
    Application.SetTitle("KNVUtil");
    TfrmMain frmMain(RealModalSeam());
    Application.CreateForm(frmMain);
    Application.Run();
    return 0;
}
