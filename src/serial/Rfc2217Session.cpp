/*
 * Runs the client side of Telnet COM port control as a byte-level state machine. Receive feeds
 * each byte through state_, which carries a half-read command across calls, so the input may be
 * split anywhere. Data goes to `data`; negotiation answers and port settings go to `reply`. Start
 * goes out first and marks its requests as on, so the server's agreement draws no further answer.
 */
#include "serial/Rfc2217Session.h"

namespace Pelk {

namespace {

// A value of 255 goes out as 255 255, so the server reads it as data and not as the start of a
// command.
void appendValue(std::vector<uint8_t>& out, uint8_t value)
{
    out.push_back(value);
    if (value == TRfc2217Session::Iac)
        out.push_back(value);
}

void appendCommand(std::vector<uint8_t>& out, uint8_t command, std::initializer_list<uint8_t> values)
{
    // Subnegotiation values are escaped too, so a speed byte of 255 does not end the frame early.
    out.insert(out.end(), {TRfc2217Session::Iac, TRfc2217Session::Sb, TRfc2217Session::OptComPort, command});
    for (const uint8_t value : values)
        appendValue(out, value);
    out.insert(out.end(), {TRfc2217Session::Iac, TRfc2217Session::Se});
}

} // namespace

TRfc2217Session::TRfc2217Session(uint32_t baudRate) : baudRate_(baudRate) {}

std::vector<uint8_t> TRfc2217Session::Start()
{
    // What is asked for counts as on, so the server's agreement is not
    // answered again (each side answers only a change).
    weBinary_ = true;
    theyBinary_ = true;
    theySuppressGoAhead_ = true;
    // Binary both ways: otherwise a CR in the data would travel as CR NUL.
    return {Iac, Will, OptBinary, Iac, Do, OptBinary, Iac, Do, OptSuppressGoAhead, Iac, Will, OptComPort};
}

void TRfc2217Session::EncodeData(const uint8_t* bytes, std::size_t length, std::vector<uint8_t>& wire)
{
    wire.reserve(wire.size() + length);
    for (std::size_t i = 0; i < length; ++i)
        appendValue(wire, bytes[i]);
}

std::vector<uint8_t> TRfc2217Session::PurgeCommand() const
{
    std::vector<uint8_t> command;
    // Until the server has taken the option the result is empty, so there is nothing to write.
    if (comPortAccepted_)
        appendCommand(command, PurgeData, {PurgeBoth});
    return command;
}

void TRfc2217Session::appendSettings(std::vector<uint8_t>& reply) const
{
    // The speed goes most significant byte first: 9600 gives 0, 0, 37, 128.
    appendCommand(reply, SetBaudRate,
                  {uint8_t(baudRate_ >> 24), uint8_t(baudRate_ >> 16), uint8_t(baudRate_ >> 8), uint8_t(baudRate_)});
    appendCommand(reply, SetDataSize, {8});
    appendCommand(reply, SetParity, {ParityNone});
    appendCommand(reply, SetStopSize, {StopBitsOne});
    appendCommand(reply, SetControl, {ControlNoFlow});
    // The link's line has DTR and RTS off, as on a local port.
    appendCommand(reply, SetControl, {ControlDtrOff});
    appendCommand(reply, SetControl, {ControlRtsOff});
    appendCommand(reply, SetModemStateMask, {ModemStateCarrier});
}

void TRfc2217Session::Receive(const uint8_t* bytes, std::size_t length, std::vector<uint8_t>& data,
                              std::vector<uint8_t>& reply)
{
    for (std::size_t i = 0; i < length; ++i) {
        const uint8_t byte = bytes[i];
        switch (state_) {
        case State::Data:
            if (byte == Iac)
                state_ = State::Iac;
            else
                data.push_back(byte);
            break;
        case State::Iac:
            // IAC IAC stands for one data byte of 255.
            if (byte == Iac) {
                data.push_back(Iac);
                state_ = State::Data;
            } else if (byte == Will || byte == Wont || byte == Do || byte == Dont) {
                command_ = byte;
                state_ = State::Command;
            } else if (byte == Sb) {
                state_ = State::SubOption;
            } else {
                // NOP, GA, data mark and the other two-byte commands mean
                // nothing to a serial line.
                state_ = State::Data;
            }
            break;
        case State::Command:
            negotiate(command_, byte, reply);
            state_ = State::Data;
            break;
        case State::SubOption:
            // A new subnegotiation discards the buffer and overflow flag left by the previous one.
            subOption_ = byte;
            sub_.clear();
            subOverflow_ = false;
            state_ = State::SubData;
            break;
        case State::SubData:
            if (byte == Iac) {
                state_ = State::SubIac;
            } else if (sub_.size() < MaxSubnegotiation) {
                sub_.push_back(byte);
            } else {
                // Excess bytes are dropped, and IAC SE then ignores the whole subnegotiation; the
                // machine still waits for it before returning to data.
                subOverflow_ = true;
            }
            break;
        case State::SubIac:
            if (byte == Se) {
                if (!subOverflow_)
                    subnegotiation(reply);
                state_ = State::Data;
            } else {
                // IAC IAC inside is a data byte of 255; anything else is a
                // broken subnegotiation, kept as far as it went.
                if (sub_.size() < MaxSubnegotiation)
                    sub_.push_back(byte);
                else
                    subOverflow_ = true;
                state_ = State::SubData;
            }
            break;
        }
    }
}

// Each side answers a request only when it changes an option's state, so two
// ends never loop on each other's answers.
void TRfc2217Session::negotiate(uint8_t command, uint8_t option, std::vector<uint8_t>& reply)
{
    switch (command) {
    // Start set weBinary_, so the server's DO BINARY gets no answer, while DO SUPPRESS-GO-AHEAD is
    // answered with WILL the first time.
    case Do:
        if (option == OptBinary) {
            if (!weBinary_)
                reply.insert(reply.end(), {Iac, Will, OptBinary});
            weBinary_ = true;
        } else if (option == OptSuppressGoAhead) {
            if (!weSuppressGoAhead_)
                reply.insert(reply.end(), {Iac, Will, OptSuppressGoAhead});
            weSuppressGoAhead_ = true;
        } else if (option == OptComPort) {
            // The port settings are sent only on the first DO COM-PORT, and any earlier refusal is
            // cleared.
            if (!comPortAccepted_)
                appendSettings(reply);
            comPortAccepted_ = true;
            comPortRefused_ = false;
        } else {
            reply.insert(reply.end(), {Iac, Wont, option});
        }
        break;
    case Dont:
        // DONT COM-PORT gets no answer; it only sets the flag that Refused reports.
        if (option == OptComPort) {
            comPortAccepted_ = false;
            comPortRefused_ = true;
        } else if (option == OptBinary && weBinary_) {
            weBinary_ = false;
            reply.insert(reply.end(), {Iac, Wont, OptBinary});
        } else if (option == OptSuppressGoAhead && weSuppressGoAhead_) {
            weSuppressGoAhead_ = false;
            reply.insert(reply.end(), {Iac, Wont, OptSuppressGoAhead});
        }
        break;
    case Will:
        if (option == OptBinary || option == OptSuppressGoAhead) {
            bool& on = option == OptBinary ? theyBinary_ : theySuppressGoAhead_;
            if (!on)
                reply.insert(reply.end(), {Iac, Do, option});
            on = true;
        } else {
            // A WILL for any other option, COM port included, is answered DONT.
            reply.insert(reply.end(), {Iac, Dont, option});
        }
        break;
    case Wont:
        if (option == OptBinary && theyBinary_) {
            theyBinary_ = false;
            reply.insert(reply.end(), {Iac, Dont, OptBinary});
        } else if (option == OptSuppressGoAhead && theySuppressGoAhead_) {
            theySuppressGoAhead_ = false;
            reply.insert(reply.end(), {Iac, Dont, OptSuppressGoAhead});
        }
        break;
    default:
        break;
    }
}

void TRfc2217Session::subnegotiation(std::vector<uint8_t>& /*reply*/)
{
    if (subOption_ != OptComPort || sub_.empty())
        return;
    const uint8_t command = sub_[0];
    // The server answers with the command plus ServerOffset, so a speed reply starts with 101 and
    // its four bytes 0, 0, 37, 128 give 9600.
    if (command == SetBaudRate + ServerOffset && sub_.size() >= 5) {
        confirmedBaud_ = uint32_t(sub_[1]) << 24 | uint32_t(sub_[2]) << 16 | uint32_t(sub_[3]) << 8 | sub_[4];
    } else if (command == NotifyModemState + ServerOffset && sub_.size() >= 2) {
        const uint8_t state = sub_[1];
        // The flag is set only when a carrier that was present disappears. The first notification
        // only records the state, and nothing here clears the flag.
        if (modemState_ && (*modemState_ & ModemStateCarrier) && !(state & ModemStateCarrier))
            carrierDropped_ = true;
        modemState_ = state;
    }
}

} // namespace Pelk
