#include "aircraftdata/ui/filter_window.h"

#include <QCloseEvent>
#include <QFont>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTextBlock>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "aircraftdata/filter_follow.h"

namespace korvantis::aircraftdata::ui {

FilterWindow::FilterWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FilterForm"));
    setWindowTitle(QStringLiteral("Filter"));

    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->setRange(0, FilterFollow::kAgeBarMax);
    bar_->setValue(0);
    bar_->setTextVisible(false);

    memoF_ = new QPlainTextEdit(this);
    memoF_->setObjectName(QStringLiteral("MemoF"));
    memoF_->setReadOnly(true);
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(19);
    memoF_->setFont(mono);
    memoF_->setPlainText(QStringLiteral("filtered data"));

    memoFL_ = new QPlainTextEdit(this);
    memoFL_->setObjectName(QStringLiteral("MemoFL"));
    memoFL_->setReadOnly(true);
    memoFL_->setPlainText(QStringLiteral("Logfile-data"));
    {
        // A memo at its last line stays there when the lines' layout makes
        // it taller afterwards (a long line wrapped at the memo's width once
        // it is laid out): a line that comes is never left half hidden.
        QScrollBar* bar = memoFL_->verticalScrollBar();
        auto atEnd = std::make_shared<bool>(true);
        connect(bar, &QScrollBar::valueChanged, memoFL_, [bar, atEnd](int value) { *atEnd = value == bar->maximum(); });
        connect(bar, &QScrollBar::rangeChanged, memoFL_, [bar, atEnd](int, int maximum) {
            if (*atEnd)
                bar->setValue(maximum);
        });
    }

    logButton_ = new QPushButton(QStringLiteral("start log to file"), this);
    logButton_->setObjectName(QStringLiteral("FilterLogButton"));
    edit_ = new QLineEdit(QStringLiteral("000000"), this);
    edit_->setObjectName(QStringLiteral("Edit1"));
    edit_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,6}")), edit_));
    closeButton_ = new QPushButton(QStringLiteral("Close"), this);
    closeButton_->setObjectName(QStringLiteral("FilterCloseButton"));

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setInterval(1000);

    auto* row = new QHBoxLayout;
    row->addWidget(logButton_);
    row->addWidget(edit_);
    row->addWidget(closeButton_);
    auto* l = new QVBoxLayout(this);
    l->addWidget(bar_);
    l->addWidget(memoF_, 3);
    l->addWidget(memoFL_, 1);
    l->addLayout(row);
    FitToStateLines();

    connect(logButton_, &QPushButton::clicked, this, &FilterWindow::logClicked);
    connect(closeButton_, &QPushButton::clicked, this, &FilterWindow::closeClicked);
    connect(edit_, &QLineEdit::textEdited, this, &FilterWindow::addressEdited);
    connect(edit_, &QLineEdit::editingFinished, this, &FilterWindow::addressLeft);
}

FilterWindow::~FilterWindow()
{
    // The address field losing its focus as the window goes must not call
    // back into the half-destroyed window.
    edit_->disconnect(this);
}

void FilterWindow::FitToStateLines()
{
    // The state memo at the default size shows all its lines (ten, the
    // widest a 17-character label and a coordinate) without scrolling, and
    // the log memo a few lines below it.
    const QFontMetrics state(memoF_->font());
    const int margins = 2 * memoF_->frameWidth() + 2 * static_cast<int>(memoF_->document()->documentMargin()) + 4;
    const int stateHeight = (FilterFollow::kStateLines + 1) * state.lineSpacing() + margins;
    const int stateWidth = state.horizontalAdvance(QString(17 + 16, QLatin1Char('W'))) + margins;
    memoF_->setMinimumSize(stateWidth, stateHeight);
    const QFontMetrics log(memoFL_->font());
    memoFL_->setMinimumHeight(4 * log.lineSpacing() + margins);
    resize(minimumSizeHint());
    // The user may still make the window smaller.
    memoF_->setMinimumSize(0, 0);
    memoFL_->setMinimumHeight(0);
}

void FilterWindow::AddLogLine(const QString& text)
{
    memoFL_->appendPlainText(text);
    // The memo follows its last line, whether the window is shown or not.
    memoFL_->moveCursor(QTextCursor::End);
    memoFL_->verticalScrollBar()->setValue(memoFL_->verticalScrollBar()->maximum());
}

void FilterWindow::closeEvent(QCloseEvent* e)
{
    e->ignore();
    hide();
}

}  // namespace korvantis::aircraftdata::ui
