// Operating-system text, processor speed and memory from the system's files; the clipboard without
// a display.
#include "engine/platform/OSOperatorWin32.h"

#include "engine/io/PathUtils.h"

#include <gtest/gtest.h>

TEST(OSOperator, VersionTextFromReleaseFileAndKernel)
{
    struct Case
    {
        const char* release;
        const char* expected;
    };
    // PRETTY_NAME wins over NAME, and either kind of quote is stripped. The kernel's name, release
    // and machine follow after a space, and with no usable release text only the kernel part
    // remains. In the escape case only the escape and bell bytes are dropped; the printable "[31m"
    // stays.
    const Case cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
         "Debian GNU/Linux 12 (bookworm) Linux 6.1.0 x86_64"},
        {"NAME=Fedora\nVERSION_ID=40\n", "Fedora Linux 6.1.0 x86_64"},
        {"PRETTY_NAME='Quoted'\n", "Quoted Linux 6.1.0 x86_64"},
        // Control characters never reach the log line.
        {"PRETTY_NAME=\"Bad\x1b[31m\x07Name\"\n", "Bad[31mName Linux 6.1.0 x86_64"},
        {"", "Linux 6.1.0 x86_64"},
        {nullptr, "Linux 6.1.0 x86_64"},
    };
    for (const Case& c : cases)
    {
        // The release text and kernel fields are passed in as plain strings, so no real files are
        // read here.
        const StringW text = COSOperatorWin32::composeVersion(c.release, "Linux", "6.1.0", "x86_64");
        EXPECT_EQ(toSystemPath(text), c.expected) << (c.release ? c.release : "(none)");
    }
    // With nothing at all to report, the text is empty.
    EXPECT_TRUE(COSOperatorWin32::composeVersion(nullptr, "", "", "").empty());

    COSOperatorWin32* os = new COSOperatorWin32();
    // The real object reads this machine's files; the test asks only that some text came back.
    EXPECT_FALSE(os->getOperatingSystemVersion().empty());
    os->drop();
}

TEST(OSOperator, ProcessorSpeed)
{
    u32 mhz = 7;
    EXPECT_TRUE(COSOperatorWin32::parseProcessorSpeed("processor\t: 0\ncpu MHz\t\t: 2399.6\ncache size : 1\n", &mhz));
    // 2399.6 rounds to the nearest whole MHz, 2400.
    EXPECT_EQ(mhz, 2400u);
    // A null output is allowed; only the success result is reported.
    EXPECT_TRUE(COSOperatorWin32::parseProcessorSpeed("cpu MHz : 800\n", nullptr));

    // Refused inputs: no text, no cpu MHz line, a value on the next line, a word, a negative
    // number and a value too large. Each must leave mhz at its previous 7.
    const char* refused[] = {"", "processor : 0\n", "cpu MHz\n: 12\n", "cpu MHz : fast\n", "cpu MHz : -5\n",
                             "cpu MHz : 1e300\n"};
    for (const char* text : refused)
    {
        mhz = 7;
        EXPECT_FALSE(COSOperatorWin32::parseProcessorSpeed(text, &mhz)) << text;
        EXPECT_EQ(mhz, 7u);
    }
    EXPECT_FALSE(COSOperatorWin32::parseProcessorSpeed(nullptr, &mhz));
}

TEST(OSOperator, MemoryAndClipboardWithoutADisplay)
{
    COSOperatorWin32* os = new COSOperatorWin32();
    u32 total = 0, available = 0;
    EXPECT_TRUE(os->getSystemMemory(&total, &available));
    EXPECT_GT(total, 0u);
    // Available memory must not exceed the total.
    EXPECT_LE(available, total);
    // A null total is accepted while the available amount is still filled.
    EXPECT_TRUE(os->getSystemMemory(nullptr, &available));

    // Without a display there is no clipboard: nothing happens, nothing is read.
    os->copyToClipboard(u"text");
    EXPECT_TRUE(os->getTextFromClipboard().empty());
    os->drop();
}
