#include "platform/qt/app/accessibilitybus.h"

#include <QDBusConnection>
#include <QString>

#include "platform/qt/bus/accessibilitygate.h"

namespace platform {

void followAccessibilityBusAddress() {
    const QString address = qEnvironmentVariable("AT_SPI_BUS_ADDRESS");
    if (address.isEmpty()) return;
    qunsetenv("AT_SPI_BUS_ADDRESS");
    const QString bridge = QLatin1String(kBridgeConnection);
    // The bridge's connectToBus with this name is handed this connection.
    if (!QDBusConnection::connectToBus(address, bridge).isConnected())
        QDBusConnection::disconnectFromBus(bridge);  // the name free for the usual way
}

}  // namespace platform
