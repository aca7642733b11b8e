#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QSlider;
class QTimer;
class QToolButton;

/// The observation times of the files: a slider with a tick per time, the current one written beside it,
/// buttons for the time before and after, and play/pause that steps through them.
class TimeBar : public QWidget {
  public:
    explicit TimeBar(QWidget* parent = nullptr);

    /// The times as shown, in order, and the one to show first (-1: none).
    void SetTimes(const QStringList& labels, int current);
    int Count() const { return static_cast<int>(m_labels.size()); }
    int Current() const;
    QString CurrentLabel() const;
    /// Moves to a time; tells onTimeChanged when it changes.
    void SetCurrent(int index);
    /// The next time, after the last the first.
    void Step(int by);
    void SetPlaying(bool playing);
    bool Playing() const;

    /// Told the index of the time chosen.
    std::function<void(int)> onTimeChanged;

  private:
    QStringList m_labels;
    QSlider* m_slider = nullptr;
    QLabel* m_label = nullptr;
    QLabel* m_range = nullptr;
    QToolButton* m_play = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QTimer* m_timer = nullptr;
};
