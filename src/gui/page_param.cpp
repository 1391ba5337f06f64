#include "gui/page_param.h"

TPageParam::TPageParam(TDefDeviceWorkFrame &Frame) : TWorkPageWidget(Frame)
{
    setObjectName(QStringLiteral("Page_Param"));
}

void TPageParam::ShowParams(const TParamValues &Values)
{
    FValues = Values;
}

TParamValues TPageParam::CollectParams()
{
    return FValues;
}
