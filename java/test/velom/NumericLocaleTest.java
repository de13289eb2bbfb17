package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static velom.NetworkTest.readNetwork;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Locale;
import java.util.regex.Pattern;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * Network files are read and written with "." decimals whatever the process's numeric locale.
 * The suite also runs with the process in a locale with "," decimals; that run sets the system
 * property {@value #EXPECT_COMMA_LOCALE}, and the test then first makes sure the locale really
 * is one, so that run cannot pass without testing anything.
 */
class NumericLocaleTest {
    static final String EXPECT_COMMA_LOCALE = "velom.expect.comma.locale";
    static final double TOLERANCE = 1e-12;

    @TempDir Path folder;

    /**
     * The beliefs worked by hand: P(B = b0) = 0.125 * 0.3 + 0.875 * 0.6 = 0.5625, and by Bayes'
     * rule P(A = a0 | B = b0) = 0.0375 / 0.5625 = 1/15.
     */
    static void assertHandKnownBeliefs(Network net) {
        net.updateBeliefs();
        assertArrayEquals(new double[] {0.125, 0.875}, net.getNodeValue("A"), TOLERANCE);
        assertArrayEquals(new double[] {0.5625, 0.4375}, net.getNodeValue("B"), TOLERANCE);
        assertArrayEquals(new double[] {0.3, 0.7}, net.getNodeValue("C"), TOLERANCE);

        net.setEvidence("B", 0);
        net.updateBeliefs();
        assertArrayEquals(new double[] {1.0 / 15, 14.0 / 15}, net.getNodeValue("A"), TOLERANCE);
        net.clearEvidence("B");
    }

    @Test
    void networkFileRoundTripKeepsNonRoundProbabilities() throws IOException {
        if (Boolean.getBoolean(EXPECT_COMMA_LOCALE)) {
            assertEquals("0,5", String.format(Locale.getDefault(), "%.1f", 0.5),
                "the run is meant to be in a locale with \",\" decimals, but the default locale is "
                    + Locale.getDefault());
        }

        Path copy = folder.resolve("copy.net");
        // Non-round probabilities, whose text a reader in a "," locale would cut short at the ".".
        try (Network original = readNetwork(folder.resolve("source.net"),
            "net", "{", "}",
            "node A", "{", "    states = (\"a0\" \"a1\");", "}",
            "node B", "{", "    states = (\"b0\" \"b1\");", "}",
            "node C", "{", "    states = (\"c0\" \"c1\");", "}",
            "potential (A)", "{", "    data = (0.125 0.875);", "}",
            "potential (B | A)", "{", "    data = ((0.3 0.7) (0.6 0.4));", "}",
            "potential (C)", "{", "    data = (0.3 0.7);", "}")) {
            assertHandKnownBeliefs(original);
            original.writeFile(copy.toString());
        }

        String written = Files.readString(copy);
        assertTrue(written.contains("0.125"), written);
        assertTrue(written.contains("0.875"), written);
        assertTrue(written.contains("0.3"), written);
        assertFalse(Pattern.compile("\\d,\\d").matcher(written).find(), written);

        try (Network reread = new Network()) {
            reread.readFile(copy.toString());
            assertHandKnownBeliefs(reread);
        }
    }
}
