package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static velom.Refusals.engine;
import static velom.Refusals.row;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.Locale;
import java.util.regex.Pattern;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import velom.learning.DataMatch;
import velom.learning.DataSet;

/** Cells, variables, files and matching of a data set, and every check that refuses a bad argument. */
class DataSetTest {
    @TempDir Path folder;

    /** A discrete "a" with states p, q and a continuous "f", three records. */
    static DataSet small() {
        DataSet data = new DataSet();
        data.addIntVariable("a", -1);
        data.addFloatVariable("f", Float.NaN);
        data.setStateNames(0, new String[] {"p", "q"});
        for (int r = 0; r < 3; r++) data.addEmptyRecord();
        data.setInt(0, 0, 1);
        data.setInt(0, 2, 0);
        data.setFloat(1, 0, 0.5f);
        data.setFloat(1, 1, -2.25f);
        return data;
    }

    /** Every variable, state name and cell as text. */
    static String contents(DataSet data) {
        StringBuilder text = new StringBuilder();
        for (int v = 0; v < data.getVariableCount(); v++) {
            text.append(data.getVariableId(v)).append(Arrays.toString(data.getStateNames(v))).append(':');
            for (int r = 0; r < data.getRecordCount(); r++) {
                text.append(data.isMissing(v, r) ? "*" : data.isDiscrete(v) ? "" + data.getInt(v, r)
                    : "" + data.getFloat(v, r)).append(' ');
            }
        }
        return text.toString();
    }

    @Test
    void cellsAndVariables() {
        try (DataSet data = small()) {
            assertEquals("a[p, q]:1 * 0 f[]:0.5 -2.25 * ", contents(data));
            assertEquals(1, data.findVariable("f"));
            assertEquals(-1, data.findVariable("g"));
            assertEquals(-1, data.findVariable(""));
            assertTrue(data.isDiscrete("a"));
            assertFalse(data.isDiscrete(1));
            data.setMissing(0, 0);
            data.setFloat(1, 1, Float.POSITIVE_INFINITY);
            // A NaN marker takes every non-finite value for missing.
            assertTrue(data.isMissing(1, 1));
            assertEquals("a[p, q]:* * 0 f[]:0.5 * * ", contents(data));
            assertEquals("DataSet(2 variables, 3 records)", data.toString());
        }
    }

    @Test
    void discretizeIntoEqualWidthIntervals() {
        try (DataSet data = new DataSet()) {
            data.addFloatVariable("x", Float.NaN);
            for (int r = 0; r < 5; r++) {
                data.addEmptyRecord();
                data.setFloat(0, r, 2.5f * r);
            }
            Refusals.check(() -> contents(data),
                engine("bad variable", () -> data.discretize(3, DataSet.DISCRETIZE_EQUAL_WIDTH, 2, null), -2, "Discretize",
                    "Invalid variable index 3 for the data set, valid indices are 0..0"),
                engine("one interval", () -> data.discretize(0, DataSet.DISCRETIZE_EQUAL_WIDTH, 1, null), -19,
                    "Discretize", "A discretization needs two intervals or more, and 1 are asked"),
                engine("bad method", () -> data.discretize(0, 7, 2, null), -30, "Discretize",
                    "Invalid discretization method 7"),
                // The interval names are refused as setStateNames refuses them.
                engine("a prefix holding a line feed",
                    () -> data.discretize(0, DataSet.DISCRETIZE_EQUAL_WIDTH, 2, "p\n"), -2, "Discretize",
                    "State name can't hold a line break: 'p\\n1_below_5' (index 0)"),
                engine("a prefix holding a carriage return",
                    () -> data.discretize(0, DataSet.DISCRETIZE_EQUAL_WIDTH, 2, "\rp"), -2, "Discretize",
                    "State name can't hold a line break: '\\rp1_below_5' (index 0)"));
            // Two intervals of equal width between 0 and 10: one edge at 5, which belongs to the upper one.
            assertArrayEquals(new double[] {5}, data.discretize(0, DataSet.DISCRETIZE_EQUAL_WIDTH, 2, ""), 1e-12);
            assertTrue(data.isDiscrete(0));
            assertEquals("x[]:0 0 1 1 1 ", contents(data));
        }
    }

    @Test
    void refusals() {
        try (DataSet empty = new DataSet(); DataSet data = small(); DataSet noRecords = new DataSet();
            Network net = Fixtures.networkOf("Q")) {
            noRecords.addIntVariable("n", -1);
            Refusals.check(() -> contents(data) + contents(empty) + contents(noRecords),
                row("no variables", () -> empty.isDiscrete(0), "DataSet object has no variables"),
                row("negative variable", () -> data.isDiscrete(-1), "Negative variable index"),
                row("variable past the end", () -> data.getStateNames(2), "Invalid variable index 2, valid range is 0..1"),
                row("no records", () -> noRecords.getInt(0, 0), "DataSet object has no records"),
                row("negative record", () -> data.isMissing(0, -1), "Negative record index"),
                row("record past the end", () -> data.setMissing(1, 3), "Invalid record index 3, valid range is 0..2"),
                row("int of a continuous variable", () -> data.getInt(1, 0), "Variable 'f' is continuous"),
                row("int into a continuous variable", () -> data.setInt(1, 0, 4), "Variable 'f' is continuous"),
                row("float of a discrete variable", () -> data.getFloat(0, 0), "Variable 'a' is discrete"),
                row("float into a discrete variable", () -> data.setFloat(0, 0, 1f), "Variable 'a' is discrete"),
                row("id of -1", () -> data.getVariableId(-1), "Invalid variable index: -1"),
                row("id past the end", () -> data.getVariableId(2), "Invalid variable index: 2"),
                row("kind of an absent id", () -> data.isDiscrete("zz"), "Variable does not exist in the dataset: 'zz'"),
                row("null state name", () -> data.setStateNames(0, new String[] {"x", null, "y"}),
                    "State name can't be null (index 1)"),
                engine("duplicate id", () -> data.addIntVariable("a", 0), -32, "addIntVariable",
                    "Variable identifier 'a' is already in use"),
                engine("duplicate continuous id", () -> data.addFloatVariable("a", 0), -32, "addFloatVariable",
                    "Variable identifier 'a' is already in use"),
                // No file format could carry U+FFFF, as no node id may hold it.
                engine("id holding U+FFFF", () -> data.addFloatVariable("b\uffff", 0f), -30, "addFloatVariable",
                    "Variable identifier 'b\uffff' holds U+FFFE or U+FFFF, which no data or network file can carry"),
                engine("state names of a continuous variable", () -> data.setStateNames(1, new String[] {"x"}), -4,
                    "setStateNames", null),
                // A written file would merge repeated names into one state, and read an empty one back as missing.
                engine("repeated state names", () -> data.setStateNames(0, new String[] {"x", "y", "x"}), -2,
                    "setStateNames", "Duplicated state name: x (indices 0 and 2)"),
                engine("empty state names", () -> data.setStateNames(0, new String[] {"", ""}), -2, "setStateNames",
                    "State name can't be empty (index 0)"),
                // A record is one line of a data file, and the ids are its first line.
                engine("a state name holding a line break", () -> data.setStateNames(0, new String[] {"x", "y\r"}), -2,
                    "setStateNames", "State name can't hold a line break: 'y\\r' (index 1)"),
                // A file would read it back with '_' for each of its bytes, as no id may hold it.
                engine("a state name holding U+FFFF", () -> data.setStateNames(0, new String[] {"x", "y\uffff"}), -2,
                    "setStateNames", "State name can't hold a byte that is not UTF-8, nor U+FFFE or U+FFFF: 'y\uffff' "
                        + "(index 1)"),
                engine("an id holding a line break", () -> data.addIntVariable("b\nc", -1), -2, "addIntVariable",
                    "Variable identifier 'b\\nc' holds a line break, which a data file's line of column names cannot "
                        + "carry"),
                engine("a continuous one", () -> data.addFloatVariable("\r", Float.NaN), -2, "addFloatVariable",
                    "Variable identifier '\\r' holds a line break, which a data file's line of column names cannot "
                        + "carry"),
                engine("no column names a node", () -> data.matchNetwork(net), -2, "MatchNetwork", "No matches found"),
                engine("missing file", () -> data.readFile(folder.resolve("none.csv").toString(), null, -1, true,
                    Float.NaN), -103, "ReadFile", readFailure()),
                engine("a folder as the file", () -> data.readFile(folder.toString(), null, -1, true, Float.NaN), -103,
                    "ReadFile", "Can't open data file: " + folder),
                row("closed", () -> {
                    DataSet gone = small();
                    gone.close();
                    gone.getRecordCount();
                }, "The DataSet has been closed"));
        }
    }

    /** The reader's text for a file that cannot be opened, as the engine words it. */
    String readFailure() {
        return "Can't open data file: " + folder.resolve("none.csv");
    }

    @Test
    void matchingPairsColumnsWithNodesAndRecodesStates() {
        try (DataSet data = small(); Network net = Fixtures.networkOf("X", "a")) {
            net.setOutcomeId(1, 0, "q");
            net.setOutcomeId(1, 1, "p");
            assertArrayEquals(new DataMatch[] {new DataMatch(0, 1, 0)}, data.matchNetwork(net));
            // Cells follow the node's outcome order.
            assertEquals(0, data.getInt(0, 0));
            assertEquals(1, data.getInt(0, 2));
            assertArrayEquals(new String[] {"q", "p"}, data.getStateNames(0));
        }
    }

    /** Bytes of a column or state name that are not UTF-8 are read as '_', so the names reach Java. */
    @Test
    void namesNotUtf8AreReadRepaired() throws IOException {
        byte[] bytes = {'x', (byte) 0xff, ',', 's', '\n', '1', ',', 'u', (byte) 0xe9, '\n'};
        Path source = Files.write(folder.resolve("bytes.csv"), bytes);
        try (DataSet data = new DataSet()) {
            data.readFile(source.toString(), null, -1, true, Float.NaN);
            assertEquals("x_[]:1 s[u_]:0 ", contents(data));
        }
    }

    /**
     * Names written so that they read back: the missing token, a leading space and a separator in an id are
     * quoted; what no file could hold is refused with -2 and the old file kept.
     */
    @Test
    void writtenNamesReadBackOrAreRefused() throws IOException {
        Path file = folder.resolve("names.csv");
        try (DataSet data = new DataSet(); DataSet back = new DataSet(); DataSet unnamed = new DataSet();
            DataSet numeric = new DataSet()) {
            data.addIntVariable(" a", -1);
            data.addIntVariable("a,b", -1);
            data.setStateNames(0, new String[] {" x", "*", "x"});
            for (int r = 0; r < 3; r++) {
                data.addEmptyRecord();
                data.setInt(0, r, r);
                data.setInt(1, r, 10 * r);
            }
            data.writeFile(file.toString(), ',', null, true);
            assertEquals("\" a\",\"a,b\"\n\" x\",0\n\"*\",10\nx,20\n", Files.readString(file));
            back.readFile(file.toString(), null, -1, true, Float.NaN);
            assertEquals(contents(data), contents(back));

            // Read without column names, the columns have empty ids, which no line of names holds.
            Files.writeString(file, "1,2\n");
            unnamed.readFile(file.toString(), null, -1, false, Float.NaN);
            // Before any other text of its column the reader takes a state for a number.
            numeric.addIntVariable("n", -1);
            numeric.setStateNames(0, new String[] {"1e40"});
            numeric.addEmptyRecord();
            numeric.setInt(0, 0, 0);
            Refusals.check(() -> contents(data) + contents(unnamed) + readOrEmpty(file),
                engine("an empty id", () -> unnamed.writeFile(file.toString(), ',', null, true), -2, "WriteFile",
                    "Column 1 has an empty id, which a line of column names cannot hold: give it an id, or write the "
                        + "file without ids"),
                engine("a separator the reader does not find", () -> data.writeFile(file.toString(), '|', null, true),
                    -2, "WriteFile", "Separator '|' is none the reader finds (a tab, ',', ';' or a space), so a file "
                        + "of several columns would not read back"),
                engine("a ',' in an id under ';'", () -> data.writeFile(file.toString(), ';', null, true), -2,
                    "WriteFile", "Column 2: the id 'a,b' holds ',', which the reader would take in the first line "
                        + "for the separator instead of ';'"),
                engine("a state read as a number past the float range",
                    () -> numeric.writeFile(file.toString(), ',', null, true), -2, "WriteFile",
                    "Column 1 ('n'): state 0 '1e40' would read back as a number outside the float range, which the "
                        + "reader refuses"));
            unnamed.writeFile(file.toString(), ',', null, false);
            assertEquals("1,2\n", Files.readString(file));
        }
    }

    /** The file's text, or "" when it cannot be read. */
    static String readOrEmpty(Path file) {
        try {
            return Files.readString(file);
        } catch (IOException e) {
            return "";
        }
    }

    /**
     * Lines end at a lone carriage return too; a quoted field running to its line's end is refused with its line
     * and column, the records before it kept.
     */
    @Test
    void quotedFieldErrorsNameTheirLine() throws IOException {
        Path file = Files.writeString(folder.resolve("quoted.csv"), "a,b\r1,2\r3,\"x\r");
        try (DataSet data = new DataSet()) {
            VELOMException e = assertThrows(VELOMException.class,
                () -> data.readFile(file.toString(), null, -1, true, Float.NaN));
            assertEquals("VELOM error -103 in function ReadFile. Unexpected endline in the quoted string, line 3, "
                + "column 2", e.getMessage());
            assertEquals("a[]:1 b[]:2 ", contents(data));
        }
    }

    /** Read and written with "." decimals, whatever the locale (the de_DE run sets a "," one). */
    @Test
    void fileRoundTripInAnyLocale() throws IOException {
        if (Boolean.getBoolean(NumericLocaleTest.EXPECT_COMMA_LOCALE)) {
            assertEquals("0,5", String.format(Locale.getDefault(), "%.1f", 0.5), "not a \",\" locale");
        }
        Path source = Files.writeString(folder.resolve("in.csv"), "x,s\n1.5,u\n?,v\n-0.125,u\n");
        Path copy = folder.resolve("out.txt");
        try (DataSet data = new DataSet()) {
            data.readFile(source.toString(), "?", -7, true, -99f);
            assertEquals(3, data.getRecordCount());
            assertEquals(1.5f, data.getFloat(0, 0));
            assertEquals(-99f, data.getFloat(0, 1));
            assertEquals(-0.125f, data.getFloat(0, 2));
            assertArrayEquals(new String[] {"u", "v"}, data.getStateNames(1));
            assertArrayEquals(new int[] {0, 1, 0}, new int[] {data.getInt(1, 0), data.getInt(1, 1), data.getInt(1, 2)});
            data.writeFile(copy.toString(), DataSet.DEFAULT_SEPARATOR, null, true);
        }
        String written = Files.readString(copy);
        assertEquals("x\ts\n1.5\tu\n*\tv\n-0.125\tu\n", written);
        assertFalse(Pattern.compile("\\d,\\d").matcher(written).find(), written);
    }
}
