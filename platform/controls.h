#pragma once

#include <QPushButton>
#include <QWidget>

#include "platform/image.h"

class QKeyEvent;
class QPaintEvent;

/// A push button that, like the buttons of the class library the tool was designed on, also clicks on
/// Enter or Return while it has the focus, whether or not it is a default button.
class TButton : public QPushButton {
  public:
    using QPushButton::QPushButton;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

/// The control that shows a picture: the TImage's surface unscaled at the control's top-left corner, nothing
/// while the picture is empty. It takes no keyboard focus.
class TImageView : public QWidget {
  public:
    explicit TImageView(QWidget* parent = nullptr);

    TImage& Picture() { return m_picture; }
    const TImage& Picture() const { return m_picture; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    TImage m_picture;
};
