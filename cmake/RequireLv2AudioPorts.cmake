# Run with -DTTL=<bundle>/dsp.ttl after JUCE's LV2 helper has written the plug-in's description.
# JUCE 7's LV2 wrapper copies every input port it has on each run, yet it marks the ports of a bus
# that is off by default (the sidechain) as connectionOptional, which lets a host pass no buffer at
# all. Dropping the mark makes every audio port required, so hosts connect them all.
file(READ "${TTL}" description)
set(optionalAudioPort "\t\tlv2:portProperty lv2:connectionOptional ;\n")
string(FIND "${description}" "${optionalAudioPort}" found)
if(found EQUAL -1)
    message(FATAL_ERROR "${TTL} marks no audio port optional: has JUCE's LV2 wrapper changed?")
endif()
string(REPLACE "${optionalAudioPort}" "" description "${description}")
file(WRITE "${TTL}" "${description}")
