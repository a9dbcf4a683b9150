#pragma once

class QWidget;

// Qt tells widgets that the pointer entered or left them only when the pointer moves, so a
// widget that a relayout slid out from under a resting pointer keeps its hover shading. Nor
// does it always keep track: in a popup, a press held on one widget while a second button is
// pressed and let go elsewhere never tells the first widget that the pointer left it, nor the
// widget they were let go on that the pointer is on it.
namespace tollward::PointerHover {

// Has Qt look again at which widget of the window lies under the pointer, as a move of the
// pointer would, then tells each widget of the window that Qt still takes wrongly to be under
// the pointer, or not, that the pointer left it or came onto it. Nothing happens while a mouse
// button is held (the pressed widget keeps the pointer).
void refresh(QWidget& window);

}  // namespace tollward::PointerHover
