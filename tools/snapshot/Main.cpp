// ov-eq-snapshot: paints the family's components into PNG files, in the light and the dark theme,
// so their look can be checked by eye without a host or a display; or paints the window as a scene
// file describes it (the manual's pictures).
#include "Sheets.h"

#include "editor/LorvelEditor.h"

#include <iostream>

namespace
{
// Paints `area` of the sheet, given in component pixels, into an image of that size times
// `pixelScale`: a 1000 x 60 area at scale 2 becomes 2000 x 120 pixels. Returns false when the file
// cannot be opened or the encoder reports failure.
bool writePng (juce::Component& sheet, float pixelScale, juce::Rectangle<int> area, const juce::File& file)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) area.getWidth() * pixelScale),
                       juce::roundToInt ((float) area.getHeight() * pixelScale), true);
    {
        // The inner scope ends the graphics context, and with it the drawing, before the image is
        // encoded.
        juce::Graphics g (image);
        // The move comes before the scaling, so it counts in component pixels: with the area at
        // (100, 50) and scale 2, the point (110, 50) lands on pixel (20, 0).
        g.addTransform (juce::AffineTransform::translation (-area.getPosition()).scaled (pixelScale));
        sheet.paintEntireComponent (g, true);
    }

    // A FileOutputStream on an existing file appends to it, so an old picture has to go first or
    // the new one would follow its bytes.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}

void setTheme (LorvelProcessor& processor, bool dark)
{
    juce::ValueTree project ("STATE"); // this instance's theme, as a restored project sets it
    project.setProperty ("darkMode", dark, nullptr);
    processor.themeState().takeFrom (project);
}

/** OUTPUT.png at the first scale, OUTPUT@2x.png and so on at the others. */
juce::File fileForScale (const juce::File& output, float scale, bool first)
{
    // The first scale keeps the plain name whatever its value: "scales 2 1" puts the double-size
    // picture into OUTPUT.png.
    if (first)
        return output;
    return output.getSiblingFile (output.getFileNameWithoutExtension() + "@" + juce::String (scale) + "x" + output.getFileExtension());
}

// Returns the exit code. A bad scene line, an unknown parameter and a failed write all arrive as
// std::runtime_error and give 2; pictures written before the failure stay on disk.
int writeScene (const juce::File& sceneFile, const juce::File& output)
{
    try
    {
        const auto scene = snapshot::readScene (sceneFile);

        LorvelProcessor processor;
        setTheme (processor, scene.dark);
        // Declared after the processor it refers to, so it is destroyed first.
        const auto editor = snapshot::sceneEditor (processor, scene);
        const auto area = scene.crop.isEmpty() ? editor->getLocalBounds() : scene.crop;
        for (size_t i = 0; i < scene.scales.size(); ++i)
        {
            const auto file = fileForScale (output, scene.scales[i], i == 0);
            if (! writePng (*editor, scene.scales[i], area, file))
                throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
            std::cout << file.getFullPathName() << "\n";
        }
        return 0;
    }
    catch (const std::runtime_error& e)
    {
        std::cerr << "ov-eq-snapshot: " << sceneFile.getFileName() << ": " << e.what() << "\n";
        return 2;
    }
}

int writeSheets (const juce::File& folder)
{
    if (! folder.createDirectory())
    {
        std::cerr << "ov-eq-snapshot: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    for (const bool dark : {false, true})
    {
        for (const auto& sheet : snapshot::sheets())
        {
            // A new processor for each picture keeps one sheet's settings and audio from showing
            // in the next.
            LorvelProcessor processor;
            setTheme (processor, dark);
            const auto component = sheet.make (processor, dark);
            const auto file = folder.getChildFile (sheet.name + (dark ? "-dark.png" : "-light.png"));
            if (!writePng (*component, sheet.pixelScale, component->getLocalBounds(), file))
            {
                std::cerr << "ov-eq-snapshot: cannot write " << file.getFullPathName() << "\n";
                return 1;
            }
            std::cout << file.getFullPathName() << "\n";
        }
    }
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // Has to outlive the components made below, so it stands first.
    juce::ScopedJuceInitialiser_GUI juce;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    if (argc == 4 && juce::String (argv[1]) == "--scene")
        return writeScene (cwd.getChildFile (argv[2]), cwd.getChildFile (argv[3]));

    // A lone argument with a leading dash is taken as an option, not as a folder; of these,
    // "--help" alone exits with 0.
    if (argc > 2 || (argc == 2 && juce::String (argv[1]).startsWith ("-")))
    {
        std::cout << "Usage: ov-eq-snapshot [FOLDER]\n"
                     "       ov-eq-snapshot --scene SCENE OUTPUT.png\n"
                     "Writes strip, meters, widgets and the whole window in both themes as PNG files into FOLDER (default: the current folder),\n"
                     "or the window as the SCENE file describes it (OUTPUT@2x.png and so on for further scales).\n";
        return argc == 2 && juce::String (argv[1]) == "--help" ? 0 : 2;
    }
    return writeSheets (cwd.getChildFile (argc == 2 ? argv[1] : "."));
}
