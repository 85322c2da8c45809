// The platform's modal boxes: a plain message and the Yes/No/Cancel confirmation. Both are
// application-modal, centred on the screen and captioned with the application title.
#pragma once

#include <string>

#include "system/SystemPath.h"

namespace knv {

enum class TModalResult { mrNone, mrOk, mrCancel, mrYes, mrNo };

// One OK button.
void ShowMessage(const std::string& text);
// One OK button; the text names a file by a path the system gave, shown whole: the text before
// it, the path, the text after it.
void ShowMessage(const std::string& before, const TSystemPath& path, const std::string& after);
// Question icon; Yes, No and Cancel; Yes is the default; Esc and the close box give mrCancel.
TModalResult MessageDlgConfirm(const std::string& text);
// Yes and No: mrYes or mrNo. Yes is the default unless `defaultButton` is mrNo; Esc and the
// close box give mrNo.
TModalResult MessageDlgYesNo(const std::string& text,
                             TModalResult defaultButton = TModalResult::mrYes);

} // namespace knv
