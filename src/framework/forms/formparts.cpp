/*
 * Builds the small parts the window bases share and holds the steps they have in common for
 * closing, sizing and keys. The Esc path joins three of them: a window's key handler calls
 * escape_presses, that clicks the button from make_close_button, and the click runs close_window.
 * No state is kept here; what is created belongs to the Qt parent passed in.
 */
#include "formparts.h"

#include "namedcontrol.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

QTimer* make_timer(QObject* owner, const char* name, int interval_ms, bool single_shot)
{
    auto* timer = new QTimer(owner);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(interval_ms);
    timer->setSingleShot(single_shot);
    return timer;
}

QPushButton* make_close_button(QWidget* window, const char* name)
{
    auto* button = make_button(window, name, QString());
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(0, 0, 0, 0);
    QObject::connect(button, &QPushButton::clicked, window, [window] { close_window(window); });
    return button;
}

void close_window(QWidget* window)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        sub->close();
    else
        window->close();
}

void fit_to_contents(QWidget* window)
{
    // Width and height grow separately: a 300x200 window with a 250x400 hint wants 300x400. The
    // room is applied last and so wins over both.
    QSize want = window->sizeHint().expandedTo(window->size());
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        if (sub->isMaximized() || !sub->parentWidget())
            return;
        // The frame is what the sub-window adds around the form: 420x330 around 400x300 gives
        // 20x30, so in an 800x600 area the form gets at most 780x570.
        const QSize frame = sub->size() - window->size();
        want = want.boundedTo(sub->parentWidget()->size() - frame);
        if (want != window->size())
            sub->resize(want + frame);
        return;
    }
    if (!window->isWindow())
        return;
    if (QScreen* screen = window->screen()) {
        const QSize frame = window->frameGeometry().size() - window->size();
        want = want.boundedTo(screen->availableGeometry().size() - frame);
    }
    if (want != window->size())
        window->resize(want);
}

bool escape_presses(QKeyEvent* key, QPushButton* button)
{
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
        return false;
    if (button->isEnabled() && !button->isHidden())
        button->click();
    // Consumed with the button disabled too, so QDialog's own Esc handling, reject(), does not run
    // behind it.
    key->accept();
    return true;
}

void paint_text_red(QLabel* label)
{
    QPalette red = label->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(red);
}

QLabel* make_step_label(QWidget* parent, const QString& text)
{
    auto* label = make_control<QLabel>(parent, "Label1", text);
    QFont underlined = label->font();
    underlined.setUnderline(true);
    label->setFont(underlined);
    paint_text_red(label);
    return label;
}

namespace {

template <class Layout>
Layout* tight(QWidget* parent)
{
    auto* layout = new Layout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

}  // namespace

QVBoxLayout* tight_column(QWidget* parent)
{
    return tight<QVBoxLayout>(parent);
}

QHBoxLayout* tight_row(QWidget* parent)
{
    return tight<QHBoxLayout>(parent);
}

QHBoxLayout* make_toolbar(QFrame* panel, int spacing)
{
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 3, 4, 3);
    row->setSpacing(spacing);
    return row;
}

bool offer_shortcut(QEvent* event, const std::function<bool(const QKeyEvent&)>& handler)
{
    if (event->type() != QEvent::ShortcutOverride || !handler(*static_cast<QKeyEvent*>(event)))
        return false;
    // Accepting the override makes Qt deliver the key as an ordinary press instead of matching it
    // against shortcuts, so no action bound to the same key fires as well.
    event->accept();
    return true;
}
