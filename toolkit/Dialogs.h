// The platform's modal boxes: a plain message and the Yes/No/Cancel confirmation. Both are
// application-modal, centred on the screen and captioned with the application title.
#pragma once

#include <string>

namespace knv {

enum class TModalResult { mrNone, mrOk, mrCancel, mrYes, mrNo };

// One OK button.
void ShowMessage(const std::string& text);
// Question icon; Yes, No and Cancel; Yes is the default; Esc and the close box give mrCancel.
TModalResult MessageDlgConfirm(const std::string& text);
// Yes and No: mrYes or mrNo. Yes is the default unless `defaultButton` is mrNo; Esc and the
// close box give mrNo.
TModalResult MessageDlgYesNo(const std::string& text,
                             TModalResult defaultButton = TModalResult::mrYes);

} // namespace knv
