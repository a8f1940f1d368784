#pragma once

#include <QImage>

#include "controls/navigatorbuttonkind.h"

// The small picture on a navigator button, drawn pixel by pixel so that it stays crisp at 1x:
// dark on a transparent ground while enabled, an embossed grey outline while disabled.
[[nodiscard]] QImage NavigatorGlyph(NavigatorButtonKind button, bool enabled);
