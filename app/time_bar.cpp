#include "app/time_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace {

// One chart a second: long enough to read what changed.
constexpr int kPlayIntervalMs = 1000;

}  // namespace

TimeBar::TimeBar(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    m_previous = new QToolButton(this);
    m_previous->setIcon(style()->standardIcon(QStyle::SP_MediaSeekBackward));
    m_previous->setToolTip(tr("Earlier time (Page Up)"));
    m_play = new QToolButton(this);
    m_play->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_play->setToolTip(tr("Play through the times (Space)"));
    m_play->setCheckable(true);
    m_next = new QToolButton(this);
    m_next->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
    m_next->setToolTip(tr("Later time (Page Down)"));
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_slider->setTickInterval(1);
    m_slider->setPageStep(1);
    m_slider->setAccessibleName(tr("Observation time"));
    m_label = new QLabel(this);
    m_label->setMinimumWidth(150);
    QFont bold = m_label->font();
    bold.setBold(true);
    m_label->setFont(bold);
    m_range = new QLabel(this);
    m_range->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_previous);
    layout->addWidget(m_play);
    layout->addWidget(m_next);
    layout->addWidget(m_label);
    layout->addWidget(m_slider, 1);
    layout->addWidget(m_range);

    m_timer = new QTimer(this);
    m_timer->setInterval(kPlayIntervalMs);
    connect(m_timer, &QTimer::timeout, this, [this] { Step(1); });
    connect(m_play, &QToolButton::toggled, this, [this](bool on) { SetPlaying(on); });
    connect(m_previous, &QToolButton::clicked, this, [this] { Step(-1); });
    connect(m_next, &QToolButton::clicked, this, [this] { Step(1); });
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        m_label->setText(m_labels.value(value));
        if (onTimeChanged) onTimeChanged(value);
    });
    SetTimes({}, -1);
}

void TimeBar::SetTimes(const QStringList& labels, int current) {
    SetPlaying(false);
    m_labels = labels;
    {
        const QSignalBlocker blocker(m_slider);
        m_slider->setRange(0, std::max(0, Count() - 1));
        m_slider->setValue(std::max(0, current));
    }
    const bool several = Count() > 1;
    m_slider->setEnabled(several);
    m_play->setEnabled(several);
    m_previous->setEnabled(several);
    m_next->setEnabled(several);
    m_label->setText(labels.isEmpty() ? tr("No observations") : labels.value(std::max(0, current)));
    m_range->setText(labels.isEmpty() ? QString() : tr("%n time(s)", nullptr, Count()));
}

int TimeBar::Current() const { return m_labels.isEmpty() ? -1 : m_slider->value(); }

QString TimeBar::CurrentLabel() const { return m_labels.value(Current()); }

void TimeBar::SetCurrent(int index) {
    if (index < 0 || index >= Count()) return;
    m_slider->setValue(index);
}

void TimeBar::Step(int by) {
    if (Count() == 0) return;
    SetCurrent(((Current() + by) % Count() + Count()) % Count());
}

void TimeBar::SetPlaying(bool playing) {
    playing = playing && Count() > 1;
    if (playing) {
        m_timer->start();
    } else {
        m_timer->stop();
    }
    const QSignalBlocker blocker(m_play);
    m_play->setChecked(playing);
    m_play->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
}

bool TimeBar::Playing() const { return m_timer->isActive(); }
