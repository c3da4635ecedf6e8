#include "app/render/rendercommand.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The drawing needs a platform, but not a screen: without a display Qt's offscreen one
    // serves, unless the user has chosen one.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    installRenderMessageFilter();

    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvella-render"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    QCoreApplication::setOrganizationName(QStringLiteral("Mirelta"));
    return runRenderCommand(QCoreApplication::arguments());
}
