// What the widget tests ask of a window: a control found by its name, and the captions that need
// more room than their control gives them.
#pragma once

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <algorithm>

namespace visor::test {

// The control `name` of type W under `root`. A missing one ends the test program with its name,
// instead of a crash on a null pointer that says nothing.
template <class W>
W* FindWidget(const QObject& root, const QString& name) {
    W* w = root.findChild<W*>(name);
    if (!w) qFatal("no control %s of the wanted type", qPrintable(name));
    return w;
}

inline QString WithoutMnemonic(QString text) { return text.remove(QLatin1Char('&')); }

// The room a caption needs: its widest line, without the mnemonic's mark.
inline int CaptionWidth(const QFontMetrics& metrics, const QString& text) {
    int need = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        need = std::max(need, metrics.horizontalAdvance(WithoutMnemonic(line)));
    return need;
}

// The captions under `root` (check boxes, option buttons, buttons, labels) that need more room
// than their control gives them, as `name "caption": need px in room px`.
inline QStringList CutCaptions(const QWidget* root) {
    QStringList cut;
    auto check = [&cut](const QWidget* w, const QString& text, int need, int room) {
        if (need > room)
            cut << QStringLiteral("%1 \"%2\": %3 px in %4 px").arg(w->objectName(), text).arg(need).arg(room);
    };
    // A button's room is its contents' rectangle as its style draws it.
    auto room = [](const QAbstractButton* b, QStyle::SubElement element) {
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        return b->style()->subElementRect(element, &opt, b).width();
    };
    for (auto* c : root->findChildren<QCheckBox*>())
        if (!c->text().isEmpty())
            check(c, c->text(), CaptionWidth(c->fontMetrics(), c->text()),
                  room(c, QStyle::SE_CheckBoxContents));
    for (auto* o : root->findChildren<QRadioButton*>())
        if (!o->text().isEmpty())
            check(o, o->text(), CaptionWidth(o->fontMetrics(), o->text()),
                  room(o, QStyle::SE_RadioButtonContents));
    for (auto* b : root->findChildren<QPushButton*>()) {
        // A button with an icon gives the icon and its gap from the caption's room.
        const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
        check(b, b->text(), CaptionWidth(b->fontMetrics(), b->text()) + icon,
              room(b, QStyle::SE_PushButtonContents));
    }
    for (auto* l : root->findChildren<QLabel*>())
        check(l, l->text(), CaptionWidth(l->fontMetrics(), l->text()), l->contentsRect().width());
    return cut;
}

}  // namespace visor::test
