// The Replace dialog of the real program (Windows only): shows the model until Close.
#pragma once

namespace knv {

class TfrmMain;
class TReplaceModel;

void ShowReplaceDialog(TfrmMain& owner, TReplaceModel& model);

} // namespace knv
