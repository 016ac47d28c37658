// Without any application object there is no event loop to run while waiting; the stream then
// waits on the port itself.

#include "PtyPair.h"

#include "transceiver/SerialPortStream.h"
#include "transceiver/UsbFtdi.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <array>

namespace varnek::test {
namespace {

TEST(SerialPortWithoutApplication, ReadsAndTimesOut) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    USB_ftdi link(makeSerialPortStream(pty.devicePath()), LinkWaits{200, 2000});
    ASSERT_TRUE(link.Open());

    pty.send({0x02, 'U', 0x03});
    std::array<std::uint8_t, 512> out{};
    const FrameRead read = link.ReadEscapedFrame(out);
    ASSERT_EQ(read.result, LinkResult::LinkOk);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + read.count), (Bytes{'U', 0x03}));

    EXPECT_EQ(link.ReadMarkedReply(std::span(out).first<kMarkedReplyRoom>()).result, LinkResult::LinkTimeout);
}

}  // namespace
}  // namespace varnek::test
