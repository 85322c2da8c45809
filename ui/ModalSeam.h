// Every modal interaction of the main window (message boxes, the unsaved-edits question, the
// folder picker, the file dialogs, the document launcher, ending the program) goes through this one
// interface, so that tests can answer them and the real program uses the real dialogs.
#pragma once

#include "system/SystemPath.h"
#include "toolkit/Dialogs.h"
#include "ui/ReplaceModel.h"

#include <string>

namespace knv {

class TfrmMain;
class TSimilarModel;
class TPreviewModel;

class TModalSeam {
  public:
    virtual ~TModalSeam() = default;
    // A plain box with one OK button, captioned with the application title.
    virtual void ShowMessage(const std::string& text) = 0;
    // ShowMessage of a text that names a file by a path the system gave: the text before it, the
    // path whole (its letters need not be the code page's), the text after it.
    virtual void ShowPathMessage(const std::string& before, const TSystemPath& path,
                                 const std::string& after) {
        ShowMessage(before + path.Text() + after);
    }
    // The Yes/No/Cancel question; Yes is the default, Esc gives mrCancel.
    virtual TModalResult Confirm(const std::string& text) = 0;
    // A question with Yes and No; Yes is the default unless `defaultButton` is mrNo.
    virtual TModalResult AskYesNo(const std::string& text,
                                  TModalResult defaultButton = TModalResult::mrYes) = 0;
    // The shell's folder picker owned by the window; result ends in a backslash on return.
    virtual bool BrowseForFolder(TfrmMain& owner, const std::string& title,
                                 const std::string& initial, std::string& result) = 0;
    // Hands a document to the shell; "OK" or a readable error text.
    virtual std::string ShellOpen(const std::string& fileName, const std::string& program,
                                  bool showMessage) = 0;
    // Ends the event loop; may be called more than once.
    virtual void Terminate() = 0;
    // The standard Save dialog, starting in folder with fileName and asking before it replaces
    // a file; true with the chosen path. A seam that offers no file dialogs answers Cancel.
    virtual bool SaveFileName(TfrmMain& /*owner*/, const std::string& /*title*/,
                              const std::string& /*folder*/, const std::string& /*fileName*/,
                              std::string& /*path*/) {
        return false;
    }
    // The standard Open dialog for CSV files (and all files), starting in folder.
    virtual bool OpenFileName(TfrmMain& /*owner*/, const std::string& /*title*/,
                              const std::string& /*folder*/, std::string& /*path*/) {
        return false;
    }
    // The Similar Sources dialog over the model, until the user closes it. A seam that offers
    // no such dialog returns at once.
    virtual void SimilarSources(TfrmMain& /*owner*/, TSimilarModel& /*model*/) {}
    // The Replace dialog, modal over the window until the user closes it; each Replace All runs
    // model.ReplaceAll(). A seam that offers no such dialog shows nothing.
    virtual void ReplaceDialog(TfrmMain& /*owner*/, TReplaceModel& /*model*/) {}
    // The Preview Changes dialog over the model until the user closes it (its Apply Changes runs
    // model.Apply() and closes it). A seam that offers no such dialog shows nothing.
    virtual void PreviewDialog(TfrmMain& /*owner*/, TPreviewModel& /*model*/) {}
};

// The seam of the real program: toolkit dialogs, shell services and the application object.
// Windows only.
TModalSeam& RealModalSeam();

} // namespace knv
