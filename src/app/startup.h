#pragma once

#include <QString>

// Start-up step 1, before the application object exists: the language list
// and LanguageIndex from the user's locale.
void StartUpBeforeApplication();

// Steps 3 to 5, once the application object exists: Config.xml is created
// when missing and read, the language's texts are loaded. Returns the
// application title; the splash and main windows come next.
QString StartUpConfiguration();

// ApplicationTitle + " - " + DocumentName, for the application and the main
// window's caption.
QString ApplicationTitleText(const QString &DocumentName);
