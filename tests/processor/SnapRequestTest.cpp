#include "processor/SnapRequest.h"

#include <gtest/gtest.h>

// A state load writes the parameters and then asks for a jump. Whenever it lands relative to the
// audio thread's snapshot, some snapshot must both hold the loaded values and jump to them.
TEST (SnapRequest, ALoadIsAlwaysJumpedToWhereverItLands)
{
    enum class When
    {
        beforeTheBlock,
        whileReading,
        afterTheBlock,
    };
    const struct
    {
        const char* name;
        When when;
    } cases[] { { "before the block", When::beforeTheBlock }, { "while the block reads", When::whileReading }, { "after the block", When::afterTheBlock } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SnapRequest request;
        int parameters = 0; // 0 the old settings, 1 the loaded ones
        const auto load = [&]
        {
            parameters = 1;
            request.request();
        };
        const auto read = [&]
        {
            const auto value = parameters;
            if (c.when == When::whileReading)
                load(); // lands just after the values were read
            return value;
        };

        request.take ([] { return 0; }); // the first block after construction jumps; done with it
        if (c.when == When::beforeTheBlock)
            load();
        const auto [firstValue, firstSnap] = request.take (read);
        if (c.when == When::afterTheBlock)
            load();
        const auto [secondValue, secondSnap] = request.take (read);

        const auto jumpedToTheLoad = (firstSnap && firstValue == 1) || (secondSnap && secondValue == 1);
        EXPECT_TRUE (jumpedToTheLoad);
        EXPECT_FALSE (firstSnap && firstValue == 0) << "a jump to the settings from before the load uses up the request";
    }
}
