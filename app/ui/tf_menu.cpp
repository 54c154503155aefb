/*
 * Builds the main-menu child window from the main window's actions, looked up by name: three
 * titled groups of buttons, a bottom row with today's date and a close button, and a status bar
 * whose third panel holds the company name. The constructor ends by calling activated(), so the
 * name is there before the first paint, while the date is filled only on the first show, a quarter
 * second later. dateText() and companyText() read the two labels back.
 */
#include "app/ui/tf_menu.h"

#include "app/program_info.h"
#include "app/session.h"
#include "app/ui/tf_main.h"

#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace molvik {
namespace {

QToolButton* buttonFor(QAction* action, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    // The button follows the action's text, icon and enabled state, and a click triggers the
    // action.
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Expanding width with a fixed height makes every button in a group as wide as the group.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumHeight(32);
    return button;
}

QGroupBox* group(const QString& title, const QList<QAction*>& actions, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    for (QAction* action : actions)
        layout->addWidget(buttonFor(action, box));
    // The stretch after the buttons keeps them packed at the top of a taller group.
    layout->addStretch();
    return box;
}

QLabel* panel(int width, Qt::Alignment alignment, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFixedWidth(width);
    // Vertical centring is always added to whatever horizontal alignment is passed in.
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

}  // namespace

TF_menu::TF_menu(Session& session, const TF_main& mainWindow) : session_(session)
{
    setObjectName(QStringLiteral("F_menu"));
    setWindowTitle(QStringLiteral("メインメニュー"));
    const auto a = [&](const char* name) { return mainWindow.action(QLatin1String(name)); };

    auto* groups = new QHBoxLayout;
    groups->addWidget(group(QStringLiteral(" 見積・積算 "), {a("A_MITSUMORI")}, this));
    groups->addWidget(group(QStringLiteral(" マスタ "), {a("A_M_CUSTMOR"), a("A_M_KAISYA"), a("A_M_SYAIN")}, this));
    groups->addWidget(group(QStringLiteral(" 保守・環境 "),
                            {a("A_KANKYO"), a("A_BACKUP"), a("A_RESTORE"), a("A_YUBIN_UTIL"), a("A_M_REFRESH")},
                            this));

    auto* today = new QLabel(QStringLiteral("今日："), this);
    L_DATE = new QLabel(this);
    L_DATE->setObjectName(QStringLiteral("L_DATE"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(today);
    bottom->addWidget(L_DATE);
    bottom->addStretch();
    QToolButton* close = buttonFor(a("A_CLOSE"), this);
    close->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    bottom->addWidget(close);

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    // These two panels stay empty; they only reserve 50 and 150 pixels ahead of the company panel.
    status->addWidget(panel(50, Qt::AlignHCenter, status));
    status->addWidget(panel(150, Qt::AlignHCenter, status));
    SB_COMPANY = panel(120, Qt::AlignLeft, status);
    SB_COMPANY->setObjectName(QStringLiteral("SB_COMPANY"));
    status->addWidget(SB_COMPANY);

    auto* layout = new QVBoxLayout(this);
    // Stretch factor 1 gives any extra height to the button groups, not to the date row or the
    // status bar.
    layout->addLayout(groups, 1);
    layout->addLayout(bottom);
    layout->addWidget(status);
    resize(560, 360);
    activated();
}

void TF_menu::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show sets the date; later shows keep the date from that first time.
    if (dateShown_)
        return;
    dateShown_ = true;
    // Until the timer fires, L_DATE and so dateText() are empty; with this as the context object
    // the call is dropped if the menu is destroyed first.
    QTimer::singleShot(250, this, [this] {
        L_DATE->setText(QDate::currentDate().toString(QLatin1String(kShortDateFormat)));
    });
}

void TF_menu::activated()
{
    setUpdatesEnabled(false);
    SB_COMPANY->setText(session_.companyName());
    setUpdatesEnabled(true);
}

QString TF_menu::dateText() const
{
    return L_DATE->text();
}

QString TF_menu::companyText() const
{
    return SB_COMPANY->text();
}

}  // namespace molvik
