#pragma once

#include "transceiver/ByteStream.h"

#include <QString>

#include <memory>

namespace varnek {

class ProgramSettings;

// The transceiver's serial port: 9600 baud, 8 data bits, no parity, one stop bit, no flow control.
// `portSetting` names the device (a port name such as "ttyUSB1" or a path such as "/dev/pts/5",
// which is how the simulator is reached); when it is empty the first serial port of an FTDI
// adapter (USB vendor 0x0403) is used. The port is looked up when the stream is opened, so an
// adapter plugged in after the window opened is found.
std::unique_ptr<ByteStream> makeSerialPortStream(const QString& portSetting);

// The same, with the port named by the setting ProgramSettings::kTransceiverPort.
std::unique_ptr<ByteStream> makeSerialPortStream(const ProgramSettings& settings);

}  // namespace varnek
