#pragma once

namespace family
{
/** Marks a control whose tip pops up even while pop-up help is off, such as the button that
    switches help back on. A plug-in of the family derives its control from it as well as from its
    component class; the help tooltip window looks for it. */
class AlwaysShowsTip
{
public:
    virtual ~AlwaysShowsTip() = default;
};
} // namespace family
