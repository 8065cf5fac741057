#pragma once
// Telnet COM Port Control (RFC 2217) as a client speaks it, over bytes only:
// it is fed what the server sent and gives back the line's data, the answers
// owed to the server and what happened; what the link writes comes out with
// its IAC bytes doubled. Nothing here touches a socket, so every exchange can
// be replayed from a transcript.
//
// The client asks for binary transmission both ways and for the COM port
// option, then sets the line as the link needs it: the speed, 8 data bits,
// no parity, one stop bit, no flow control, DTR and RTS off (the link's
// line), and asks to hear of carrier changes. The session is ready once the
// server has taken the option and confirmed the speed.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace Pelk {

class TRfc2217Session {
public:
    // Telnet bytes.
    static constexpr uint8_t Iac = 255;
    static constexpr uint8_t Dont = 254;
    static constexpr uint8_t Do = 253;
    static constexpr uint8_t Wont = 252;
    static constexpr uint8_t Will = 251;
    static constexpr uint8_t Sb = 250;
    static constexpr uint8_t Se = 240;
    // Telnet options.
    static constexpr uint8_t OptBinary = 0;
    static constexpr uint8_t OptSuppressGoAhead = 3;
    static constexpr uint8_t OptComPort = 44;
    // COM port commands, client to server; the server answers with +100.
    static constexpr uint8_t SetBaudRate = 1;
    static constexpr uint8_t SetDataSize = 2;
    static constexpr uint8_t SetParity = 3;
    static constexpr uint8_t SetStopSize = 4;
    static constexpr uint8_t SetControl = 5;
    static constexpr uint8_t NotifyLineState = 6;
    static constexpr uint8_t NotifyModemState = 7;
    static constexpr uint8_t SetLineStateMask = 10;
    static constexpr uint8_t SetModemStateMask = 11;
    static constexpr uint8_t PurgeData = 12;
    static constexpr uint8_t ServerOffset = 100;
    // Values of the commands.
    static constexpr uint8_t ParityNone = 1;
    static constexpr uint8_t StopBitsOne = 1;
    static constexpr uint8_t ControlNoFlow = 1;
    static constexpr uint8_t ControlDtrOn = 8;
    static constexpr uint8_t ControlDtrOff = 9;
    static constexpr uint8_t ControlRtsOn = 11;
    static constexpr uint8_t ControlRtsOff = 12;
    static constexpr uint8_t PurgeBoth = 3;
    static constexpr uint8_t ModemStateCarrier = 0x80;
    // A subnegotiation longer than this is not COM port control: it is
    // dropped, so a server cannot make the client keep bytes without end.
    static constexpr std::size_t MaxSubnegotiation = 64;

    explicit TRfc2217Session(uint32_t baudRate);

    // What the client sends first: its wishes for the options.
    std::vector<uint8_t> Start();

    // Bytes from the server. The line's data are appended to `data`, answers
    // to the server's negotiation and the port settings (once the server has
    // taken the option) to `reply`.
    void Receive(const uint8_t* bytes, std::size_t length, std::vector<uint8_t>& data,
                 std::vector<uint8_t>& reply);

    // The link's bytes as they go on the wire: each IAC doubled.
    static void EncodeData(const uint8_t* bytes, std::size_t length, std::vector<uint8_t>& wire);

    // Asks the server to throw away what it holds for either direction.
    std::vector<uint8_t> PurgeCommand() const;

    // The server has taken the COM port option and confirmed the speed.
    bool Ready() const { return comPortAccepted_ && confirmedBaud_.has_value(); }
    // The server said it will not do COM port control.
    bool Refused() const { return comPortRefused_; }
    // The speed the server last reported for its port.
    std::optional<uint32_t> ConfirmedBaud() const { return confirmedBaud_; }
    // The server's last modem-state notification, when there was one.
    std::optional<uint8_t> ModemState() const { return modemState_; }
    // Set when a notification says the carrier went from present to absent.
    bool CarrierDropped() const { return carrierDropped_; }

private:
    enum class State { Data, Iac, Command, SubOption, SubData, SubIac };
    void negotiate(uint8_t command, uint8_t option, std::vector<uint8_t>& reply);
    void subnegotiation(std::vector<uint8_t>& reply);
    void appendSettings(std::vector<uint8_t>& reply) const;

    uint32_t baudRate_;
    State state_ = State::Data;
    uint8_t command_ = 0;
    uint8_t subOption_ = 0;
    std::vector<uint8_t> sub_;
    bool subOverflow_ = false;
    // Which options are on, per side (we: "WILL", they: "DO" for them).
    bool weBinary_ = false;
    bool theyBinary_ = false;
    bool theySuppressGoAhead_ = false;
    bool weSuppressGoAhead_ = false;
    bool comPortAccepted_ = false;
    bool comPortRefused_ = false;
    std::optional<uint32_t> confirmedBaud_;
    std::optional<uint8_t> modemState_;
    bool carrierDropped_ = false;
};

} // namespace Pelk
