#include "gui/page_advparam.h"

TPageAdvParam::TPageAdvParam(TDefDeviceWorkFrame &Frame) : TWorkPageWidget(Frame)
{
    setObjectName(QStringLiteral("Page_AdvParam"));
}

void TPageAdvParam::ShowAdvParams(const TAdvParamValues &Values)
{
    FValues = Values;
}

TAdvParamValues TPageAdvParam::CollectAdvParams()
{
    return FValues;
}
