#pragma once

#include <QIcon>
#include <QPixmap>

// The program's own drawings, painted at run time.

// The four 16 by 16 status images: 0 port open, 1 port not open, 2 door
// station linked, 3 no valid door station.
constexpr int StatusImageCount = 4;
QPixmap StatusImage(int Index);

// A filled green dot for a port that is there, a hollow grey ring otherwise.
QIcon PortMarkIcon(bool Exists);

// An indoor monitor's state in the Debug grid: a green dot online, a grey
// ring offline, a red cross for no valid answer (0, 1, anything else).
QIcon MonitorStateIcon(int State);

// A magnifying glass for a filter box.
QIcon FilterIcon();

// The window icon: a door station panel.
QIcon ProgramIcon();

// A door station panel of the given height, for the Information page.
QPixmap DoorStationPicture(int Height);

// The splash's own picture, without texts.
QPixmap BuiltInSplashPicture(int Width, int Height);
