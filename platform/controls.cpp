#include "platform/controls.h"

#include <QKeyEvent>
#include <QPainter>

void TButton::keyPressEvent(QKeyEvent* event) {
    // QPushButton answers Enter only as an auto-default or default button; ours is neither.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

TImageView::TImageView(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void TImageView::paintEvent(QPaintEvent*) {
    const QImage surface = m_picture.Surface();
    if (surface.isNull()) return;
    QPainter painter(this);
    painter.drawImage(0, 0, surface);
}
