package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static velom.Fixtures.TOLERANCE;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Locale;
import java.util.regex.Pattern;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * Network files are read and written with "." decimals whatever the process's numeric locale.
 * The run in a locale with "," decimals sets {@value #EXPECT_COMMA_LOCALE}, and then first makes
 * sure the locale really is one, so that it cannot pass without testing anything.
 */
class NumericLocaleTest {
    static final String EXPECT_COMMA_LOCALE = "velom.expect.comma.locale";
    // Non-round probabilities, whose text a reader in a "," locale would cut short at the ".".
    static final String SOURCE = String.join("\n", "net", "{", "}", "node A", "{", "    states = (\"a0\" \"a1\");", "}",
        "node B", "{", "    states = (\"b0\" \"b1\");", "}", "potential (A)", "{", "    data = (0.125 0.875);", "}",
        "potential (B | A)", "{", "    data = ((0.3 0.7) (0.6 0.4));", "}", "");

    @TempDir Path folder;

    /** By hand: P(B = b0) = 0.125 * 0.3 + 0.875 * 0.6 = 0.5625. */
    static void assertHandKnownBeliefs(Network net, Path file) {
        net.readFile(file.toString());
        net.updateBeliefs();
        assertArrayEquals(new double[] {0.125, 0.875}, net.getNodeValue("A"), TOLERANCE);
        assertArrayEquals(new double[] {0.5625, 0.4375}, net.getNodeValue("B"), TOLERANCE);
    }

    @Test
    void networkFileRoundTripKeepsNonRoundProbabilities() throws IOException {
        if (Boolean.getBoolean(EXPECT_COMMA_LOCALE)) {
            assertEquals("0,5", String.format(Locale.getDefault(), "%.1f", 0.5),
                "the run is meant to be in a locale with \",\" decimals, but the default locale is "
                    + Locale.getDefault());
        }
        Path source = Files.writeString(folder.resolve("source.net"), SOURCE), copy = folder.resolve("copy.net");
        try (Network original = new Network()) {
            assertHandKnownBeliefs(original, source);
            original.writeFile(copy.toString());
        }
        String written = Files.readString(copy);
        for (String number : new String[] {"0.125", "0.875", "0.3"}) assertTrue(written.contains(number), written);
        assertFalse(Pattern.compile("\\d,\\d").matcher(written).find(), written);
        try (Network reread = new Network()) {
            assertHandKnownBeliefs(reread, copy);
        }
    }
}
