// ov-eq-snapshot: paints the family's components into PNG files, in the light and the dark theme,
// so their look can be checked by eye without a host or a display.
#include "Sheets.h"

#include <iostream>

namespace
{
bool writePng (juce::Component& sheet, float pixelScale, const juce::File& file)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) sheet.getWidth() * pixelScale),
                       juce::roundToInt ((float) sheet.getHeight() * pixelScale), true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (pixelScale));
        sheet.paintEntireComponent (g, true);
    }

    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    if (argc > 2 || (argc == 2 && juce::String (argv[1]).startsWith ("-")))
    {
        std::cout << "Usage: ov-eq-snapshot [FOLDER]\n"
                     "Writes strip, meters, widgets and the whole window in both themes as PNG files into FOLDER (default: the current folder).\n";
        return argc == 2 && juce::String (argv[1]) == "--help" ? 0 : 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argc == 2 ? argv[1] : ".");
    if (!folder.createDirectory())
    {
        std::cerr << "ov-eq-snapshot: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    for (const bool dark : {false, true})
    {
        for (const auto& sheet : snapshot::sheets())
        {
            LorvelProcessor processor;
            juce::ValueTree project ("STATE"); // this instance's theme, as a restored project sets it
            project.setProperty ("darkMode", dark, nullptr);
            processor.themeState().takeFrom (project);
            const auto component = sheet.make (processor, dark);
            const auto file = folder.getChildFile (sheet.name + (dark ? "-dark.png" : "-light.png"));
            if (!writePng (*component, sheet.pixelScale, file))
            {
                std::cerr << "ov-eq-snapshot: cannot write " << file.getFullPathName() << "\n";
                return 1;
            }
            std::cout << file.getFullPathName() << "\n";
        }
    }
    return 0;
}
