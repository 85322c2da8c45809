// The Preview Changes dialog of the real program (Windows only): shows the model until Close or
// until its Apply Changes has run.
#pragma once

namespace knv {

class TfrmMain;
class TPreviewModel;

void ShowPreviewDialog(TfrmMain& owner, TPreviewModel& model);

} // namespace knv
