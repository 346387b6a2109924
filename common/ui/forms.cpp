/*
 * Places windows on their screen and closes them; centring works in twips and converts to pixels
 * only for the move.
 */
#include "forms.h"

#include <QScreen>

namespace {

constexpr double TwipsPerPixel = 15.0;
// A window with at least this much free space above it opens RaiseTwips above the centre.
constexpr double RaiseFrom = 271.0;
constexpr double RaiseTwips = 270.0;

} // namespace

void LIB_CenterForm(QWidget *form, qint16 mode)
{
    // A window that is on no screen is left where it is.
    if (!form || !form->screen())
        return;
    const QRect screen = form->screen()->geometry();
    const QSize size = form->frameGeometry().size();
    const double halfFreeHeight = (screen.height() - size.height()) * TwipsPerPixel / 2;
    const double halfFreeWidth = (screen.width() - size.width()) * TwipsPerPixel / 2;
    const int left = screen.x() + qRound(halfFreeWidth / TwipsPerPixel);
    if (mode != 0) {
        form->move(left, form->y());
        return;
    }
    // Example: on a screen 768 pixels high, a window 600 high leaves half the free height at 1260
    // twips. That is at least 271, so the top sits 990 twips, 66 pixels, down.
    const double top = halfFreeHeight >= RaiseFrom ? halfFreeHeight - RaiseTwips : halfFreeHeight;
    form->move(left, screen.y() + qRound(top / TwipsPerPixel));
}

void LIB_UnloadForm(QPointer<QWidget> &form)
{
    if (!form)
        return;
    form->setAttribute(Qt::WA_DeleteOnClose);
    if (form->close())
        form.clear();
}
