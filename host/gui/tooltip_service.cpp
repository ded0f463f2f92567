/*
 * Answers the message that shows a text at the pointer and keeps that text until hide() clears it.
 * Other messages give 0 and change nothing; a null text counts as empty.
 */
#include "host/gui/tooltip_service.h"

#include <QCursor>
#include <QString>
#include <QToolTip>

#include "runtime/dispatchcall.h"

namespace host {

int TooltipService::dispatch(int message, void *result, void **arguments, int argumentCount) {
    if (message != SHOW_TEXT)
        return 0;
    const char *text = dispatchArgument<const char *>(arguments, argumentCount, 0);
    shown = text != nullptr ? text : "";
    if (!shown.empty())
        QToolTip::showText(QCursor::pos(), QString::fromStdString(shown));
    dispatchResult<int32_t>(result, 1);
    return 1;
}

void TooltipService::hide() {
    shown.clear();
    QToolTip::hideText();
}

} // namespace host
