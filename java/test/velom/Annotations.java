package velom;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.function.Function;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.junit.jupiter.api.function.ThrowingConsumer;

/**
 * The shared network, tables and readings of the tests of node appearance, submodels, text boxes,
 * user properties and documentation.
 */
final class Annotations {
    static final int MAIN = 0x8000;
    static final int GROUP = MAIN + 1;
    static final int INNER = MAIN + 2;
    /** The handle of a submodel added and deleted again. */
    static final int FREED = MAIN + 3;
    static final DocItemInfo MANUAL = new DocItemInfo("Manual", "docs/a.pdf");
    static final DocItemInfo SITE = new DocItemInfo("Site", "https://example.org/a");

    private Annotations() {}

    interface Call extends ThrowingConsumer<Network> {}

    /**
     * A(0) and B(2) CPT nodes, handle 1 deleted, the utility U(3) with the parent A. Submodels:
     * Group (32769) under the main one, holding B and two text boxes, Inner (32770) under Group,
     * 32771 freed. The network has the property Author=Ann, A the property Unit=cm, the items
     * Manual and Site, and its outcome 0 the item Site; A's rectangle is (10, 20, 75, 35).
     */
    static Network fixture() {
        Network net = Fixtures.networkOf("A", "Gone", "B");
        net.addNode(NodeType.TABLE.code(), "U");
        net.deleteNode(1);
        net.addArc(0, 3);
        net.addSubmodel(MAIN, "Group");
        net.addSubmodel(GROUP, "Inner");
        net.deleteSubmodel(net.addSubmodel(MAIN, "Spare"));
        net.setSubmodelOfNode(GROUP, 2);
        net.addTextBox(GROUP, new TextBox("First", new java.awt.Rectangle(0, 0, 40, 20)));
        net.addTextBox(GROUP, new TextBox("Second", new java.awt.Rectangle(5, 50, 41, 21)));
        net.setUserProperties(new UserProperty[] {new UserProperty("Author", "Ann")});
        net.setNodeUserProperties(0, new UserProperty[] {new UserProperty("Unit", "cm")});
        net.setNodeDocumentation(0, new DocItemInfo[] {MANUAL, SITE});
        net.setOutcomeDocumentation(0, 0, new DocItemInfo[] {SITE});
        net.setNodePosition(0, 10, 20, 75, 35);
        return net;
    }

    /** Everything these methods keep, read through the int forms, as one text. */
    static String annotations(Network net) {
        List<Object> parts = new ArrayList<>();
        parts.add(Arrays.asList(net.getUserProperties()));
        for (int h = net.getFirstSubmodel(); h >= 0; h = net.getNextSubmodel(h)) {
            parts.addAll(List.of(h, net.getSubmodelId(h), String.valueOf(net.getSubmodelName(h)),
                String.valueOf(net.getSubmodelDescription(h)), net.getSubmodelOfSubmodel(h),
                net.getSubmodelPosition(h)));
            for (int i = 0; i < net.getTextBoxCount(h); i++) parts.add(net.getTextBox(h, i));
        }
        for (int h : net.getAllNodes()) {
            parts.addAll(List.of(h, net.getNodePosition(h), net.isNodeChartEnabled(h), net.getNodeChartSize(h),
                net.getNodeBgColor(h).getRGB(), net.getNodeTextColor(h).getRGB(), net.getNodeBorderColor(h).getRGB(),
                net.getNodeBorderWidth(h), net.getSubmodelOfNode(h), Arrays.asList(net.getNodeUserProperties(h)),
                Arrays.asList(net.getNodeDocumentation(h))));
            for (int k = 0; net.getOutcomeCount(h) >= 2 && k < net.getOutcomeCount(h); k++) {
                parts.add(Arrays.asList(net.getOutcomeDocumentation(h, k)));
            }
        }
        return parts.toString();
    }

    /** A refused call: the message and code it fails with, on a fresh fixture each. */
    record Refusal(String message, int code, Call... calls) {}

    /** The refusal "VELOM error CODE in function OPERATION. REASON" of a status the engine gave. */
    static Refusal engine(int code, String operation, String reason, Call... calls) {
        return new Refusal("VELOM error " + code + " in function " + operation + ". " + reason, code, calls);
    }

    /** Each call fails with its row's message and code and leaves every annotation as it was. */
    static void assertRefusals(Refusal... rows) {
        for (Refusal row : rows) {
            for (int i = 0; i < row.calls().length; i++) {
                Call call = row.calls()[i];
                try (Network net = fixture()) {
                    String before = annotations(net), where = row.message() + " (call " + i + ")";
                    VELOMException e = assertThrows(VELOMException.class, () -> call.accept(net), where);
                    assertEquals(row.message(), e.getMessage(), where);
                    assertEquals(row.code(), e.getErrorCode(), where);
                    assertEquals(before, annotations(net), where + ": state changed");
                }
            }
        }
    }

    /** What a read gives on a fresh fixture: the expected value, compared as text. */
    record Reading(Object expected, Function<Network, Object> read) {}

    static void assertReadings(Reading... rows) {
        for (int i = 0; i < rows.length; i++) {
            try (Network net = fixture()) {
                assertEquals(Arrays.deepToString(new Object[] {rows[i].expected()}),
                    Arrays.deepToString(new Object[] {rows[i].read().apply(net)}), "reading " + i);
            }
        }
    }

    /**
     * The rectangles and colours as the network stores them, read from its text-format file: each
     * "CENTER_X = x; CENTER_Y = y" of a node's or submodel's position, each "KEYWORD = value" of the
     * colours and widths, and each text box's "(centre x, centre y, width, height)", in file order.
     */
    static List<String> stored(Network net, String keyword) {
        try {
            Path file = Files.createTempFile("velom-annotations", ".zun");
            try {
                net.writeFile(file.toString());
                Pattern pattern = Pattern.compile(switch (keyword) {
                    case "CENTER" -> "(?<!WINDOW)POSITION = \\s*\\{\\s*CENTER_X = (-?\\d+);\\s*CENTER_Y = (-?\\d+);";
                    case "SCREENCOMMENT" -> "SCREENCOMMENT = +\\{ \\((-?\\d+), (-?\\d+), (-?\\d+), (-?\\d+)\\)";
                    default -> "\\b" + keyword + " = (-?\\d+);";
                });
                List<String> found = new ArrayList<>();
                Matcher matcher = pattern.matcher(Files.readString(file));
                while (matcher.find()) {
                    List<String> groups = new ArrayList<>();
                    for (int g = 1; g <= matcher.groupCount(); g++) groups.add(matcher.group(g));
                    found.add(String.join(" ", groups));
                }
                return found;
            } finally {
                Files.delete(file);
            }
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }
}
