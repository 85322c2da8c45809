// The Similar Sources dialog of the real program (Windows only): shows the model until Close.
#pragma once

namespace knv {

class TfrmMain;
class TSimilarModel;

void ShowSimilarDialog(TfrmMain& owner, TSimilarModel& model);

} // namespace knv
