#pragma once

#include <memory>

#include <QObject>
#include <QPixmap>

class QSplashScreen;

// Holder of the splash screen, which shows itself on creation and hides
// itself after five seconds at the latest. The holder is never shown.
class TSplashForm : public QObject {
    Q_OBJECT
public:
    static constexpr int SplashWidth = 300;
    static constexpr int SplashHeight = 180;
    static constexpr int ShowMs = 5000;

    // Show: false leaves the splash hidden (tests and screenshots).
    explicit TSplashForm(bool Show = true, QObject *Parent = nullptr);
    ~TSplashForm() override;

    void ApplyLanguage();
    void Hide();

    QSplashScreen *SplashScreen() const { return FSplash.get(); }
    // The picture as drawn, texts included.
    QPixmap Picture() const { return FPicture; }
    // True when Splash.bmp of the program folder replaced the built-in picture.
    bool UsesUserPicture() const { return FUserPicture; }

private:
    std::unique_ptr<QSplashScreen> FSplash;
    QPixmap FPicture;
    bool FUserPicture = false;
};

// Splash.bmp of the program folder when it is a regular file holding a
// picture; a null image otherwise. A named pipe or a device is never opened.
QImage UserSplashImage();
