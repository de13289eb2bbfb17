package velom;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static velom.Annotations.MAIN;
import static velom.Annotations.annotations;

import java.awt.Color;
import java.awt.Rectangle;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Random;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** Every annotation set from Java is kept by the XML file: written, read back and read from Java. */
class AnnotationXmlTest {
    @TempDir Path folder;

    /**
     * Texts without control characters, for names, titles and paths, which the file writes without
     * escapes for them (a newline would become ".").
     */
    static final String[] PLAIN = {"plain", "Größe & <Maß>", "\"quoted\" 'too'", "", "ünïcödé 😀"};

    static String name(Random random) {
        return PLAIN[random.nextInt(PLAIN.length)];
    }

    /** A plain text or, one time in six, a text of two lines with these line ends. */
    static String lines(Random random, String lineEnd) {
        return random.nextInt(6) == 0 ? "two" + lineEnd + "\tlines" : name(random);
    }

    /** Texts of the drawing: the reader turns every line feed in them into carriage return, line feed. */
    static String text(Random random) {
        return lines(random, "\r\n");
    }
    /**
     * The file keeps corners as left, top, right and bottom, from which a centre is found again
     * exactly when the corner is not negative: rectangles are drawn from those.
     */
    static Rectangle rectangle(Random random) {
        return new Rectangle(random.nextInt(800), random.nextInt(600), 1 + random.nextInt(150), 1 + random.nextInt(90));
    }

    static DocItemInfo[] items(Random random) {
        DocItemInfo[] items = new DocItemInfo[random.nextInt(3)];
        for (int i = 0; i < items.length; i++) items[i] = new DocItemInfo(name(random), "docs/" + name(random));
        return items;
    }

    static UserProperty[] properties(Random random) {
        UserProperty[] properties = new UserProperty[random.nextInt(3) + 1];
        for (int i = 0; i < properties.length; i++) properties[i] = new UserProperty("P" + i, lines(random, "\n"));
        return properties;
    }

    /**
     * Eight nodes (the last one left as new) in five submodels, each new submodel under the last
     * one added or one of its ancestors, so that the file lists them in the order of their handles.
     */
    static Network annotated(long seed) {
        Random random = new Random(seed);
        Network net = new Network();
        net.setName("Seeded network");
        net.setDescription("Seeded: " + text(random));
        net.setUserProperties(properties(random));
        List<Integer> path = new ArrayList<>(List.of(MAIN)), submodels = new ArrayList<>(List.of(MAIN));
        for (int s = 0; s < 4; s++) {
            int parent = path.get(random.nextInt(path.size()));
            path.subList(path.indexOf(parent) + 1, path.size()).clear();
            int handle = net.addSubmodel(parent, "Sub_" + s);
            path.add(handle);
            submodels.add(handle);
            net.setSubmodelName(handle, name(random));
            net.setSubmodelDescription(handle, "About " + text(random));
            Rectangle r = rectangle(random);
            net.setSubmodelPosition(handle, r.x, r.y, r.width, r.height);
        }
        for (int handle : submodels) {
            for (int b = random.nextInt(3); b > 0; b--) net.addTextBox(handle, new TextBox(text(random), rectangle(random)));
        }
        for (int h = 0; h < 8; h++) {
            net.addNode(NodeType.CPT.code(), "N" + h);
            if (h == 7) break;
            net.addOutcome(h, "Third");
            net.setSubmodelOfNode(submodels.get(random.nextInt(submodels.size())), h);
            Rectangle r = rectangle(random);
            net.setNodePosition(h, r.x, r.y, r.width, r.height);
            net.setNodeBgColor(h, new Color(random.nextInt(1 << 24)));
            net.setNodeTextColor(h, new Color(random.nextInt(1 << 24)));
            net.setNodeBorderColor(h, new Color(random.nextInt(1 << 24)));
            net.setNodeBorderWidth(h, 1 + random.nextInt(5));
            net.setNodeChartEnabled(h, random.nextBoolean());
            net.setNodeChartSize(h, 20 + random.nextInt(200), 10 + random.nextInt(100));
            net.setNodeUserProperties(h, properties(random));
            net.setNodeDocumentation(h, items(random));
            for (int k = 0; k < 3; k++) net.setOutcomeDocumentation(h, k, items(random));
        }
        return net;
    }

    @Test
    void theXmlFileKeepsEveryAnnotation() {
        for (long seed = 1; seed <= 5; seed++) {
            try (Network net = annotated(seed); Network back = new Network()) {
                Path file = folder.resolve("annotated-" + seed + ".xzun");
                net.writeFile(file.toString());
                back.readFile(file.toString());
                assertEquals(annotations(net), annotations(back), "seed " + seed);
                assertEquals(List.of(net.getName(), net.getDescription()), List.of(back.getName(), back.getDescription()));
            }
        }
    }
}
