/*
 * Runs start-up in two steps: the language list before the application exists, then the default
 * and stored configuration, returning the unnamed-document title.
 */
#include "app/startup.h"

#include "app/config.h"
#include "l10n/language_list.h"
#include "l10n/language_str.h"

void StartUpBeforeApplication()
{
    BuildLanguageList();
}

QString StartUpConfiguration()
{
    CreateDefaultConfig();
    LoadConfig();
    return ApplicationTitleText(Txt::APP_UnNamed);
}

QString ApplicationTitleText(const QString &DocumentName)
{
    return Txt::ApplicationTitle + QLatin1String(" - ") + DocumentName;
}
