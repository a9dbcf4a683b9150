#pragma once

class QWidget;

// Qt tells widgets that the pointer entered or left them only when the pointer moves, so a
// widget that a relayout slid out from under a resting pointer keeps its hover shading.
namespace tollward::PointerHover {

// Has Qt look again at which widget of the window lies under the pointer, as a move of the
// pointer would. Nothing happens while a mouse button is held (the pressed widget keeps the
// pointer) or while the pointer is outside the window.
void refresh(QWidget& window);

}  // namespace tollward::PointerHover
