#include "navigatorbuttonkind.h"

QString NavigateButtonHint(TNavigateBtn button) {
  switch (button) {
    case TNavigateBtn::nbFirst:
      return QStringLiteral("First record");
    case TNavigateBtn::nbPrior:
      return QStringLiteral("Prior record");
    case TNavigateBtn::nbNext:
      return QStringLiteral("Next record");
    case TNavigateBtn::nbLast:
      return QStringLiteral("Last record");
    case TNavigateBtn::nbInsert:
      return QStringLiteral("Insert record");
    case TNavigateBtn::nbDelete:
      return QStringLiteral("Delete record");
    case TNavigateBtn::nbEdit:
      return QStringLiteral("Edit record");
    case TNavigateBtn::nbPost:
      return QStringLiteral("Post edit");
    case TNavigateBtn::nbCancel:
      return QStringLiteral("Cancel edit");
    case TNavigateBtn::nbRefresh:
      return QStringLiteral("Refresh data");
  }
  return {};
}

TNavigateButtonSet EnabledNavigateButtons(bool active, TDataSetState state, bool bof, bool eof,
                                          bool modifiable) {
  TNavigateButtonSet enabled;
  if (!active) return enabled;
  const bool editing = state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
  const auto set = [&enabled](TNavigateBtn button, bool on) {
    enabled.set(static_cast<std::size_t>(button), on);
  };
  set(TNavigateBtn::nbFirst, !bof);
  set(TNavigateBtn::nbPrior, !bof);
  set(TNavigateBtn::nbNext, !eof);
  set(TNavigateBtn::nbLast, !eof);
  set(TNavigateBtn::nbInsert, modifiable);
  set(TNavigateBtn::nbDelete, modifiable && !(bof && eof));
  set(TNavigateBtn::nbEdit, modifiable && !editing);
  set(TNavigateBtn::nbPost, modifiable && editing);
  set(TNavigateBtn::nbCancel, modifiable && editing);
  set(TNavigateBtn::nbRefresh, modifiable);
  return enabled;
}
