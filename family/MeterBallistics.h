#pragma once

#include "family/MeterTap.h"

#include <array>

namespace family
{
/** What a level meter shows, advanced once per timer tick (33 ms) from one tap reading: peak bars
    that fall 1.2 dB per tick, hold lines that stay about two seconds, the loudest peak so far and
    an over mark that stays lit about three seconds. Message thread only. */
class MeterBallistics
{
public:
    static constexpr float silenceDb = -120.0f;
    static constexpr float restartHoldDb = -70.0f; // below the scale, so the hold lines vanish

    struct Channel
    {
        float barDb = silenceDb;
        float holdDb = silenceDb;
        int holdAge = 0; // ticks since the hold was last raised
    };

    /** One tick. In picture mode levels above -14 dB are tamed towards -4 dB and the over mark never lights. */
    void tick (const MeterTap::Reading& reading, bool pictureMode);

    /** After a click on the number: "-inf", over mark off, hold lines gone. */
    void restartNumber();

    bool overLit() const noexcept { return overCountdown > 0; }

    /** The level screenshots show for a level in dB. */
    static float tamed (float levelDb);

    std::array<Channel, MeterTap::maxChannels> channels;
    int shownChannels = MeterTap::maxChannels;
    float loudestPeak = 0.0f; // linear
    int overCountdown = 0;    // ticks
};
} // namespace family
