package velom;

import static velom.Annotations.GROUP;
import static velom.Annotations.INNER;
import static velom.Annotations.MAIN;
import static velom.Annotations.assertReadings;
import static velom.Annotations.assertRefusals;
import static velom.Annotations.stored;

import java.awt.Rectangle;
import java.util.List;
import velom.Annotations.Reading;
import velom.Annotations.Refusal;
import org.junit.jupiter.api.Test;

/** The text boxes of a submodel: counted, read, replaced, added and deleted in order. */
class TextBoxesTest {
    static final TextBox LABEL = new TextBox("Label ä", new Rectangle(10, 20, 31, 41));

    @Test
    void readingsOfTheBoxes() {
        assertReadings(
            new Reading(List.of(0, 2, new TextBox("Second", new Rectangle(5, 50, 41, 21))),
                n -> List.of(n.getTextBoxCount(MAIN), n.getTextBoxCount("Group"), n.getTextBox(GROUP, 1))),
            // (10, 20, 31, 41) is kept as centre (25, 40); the box comes back unchanged.
            new Reading(List.of(LABEL, LABEL, 1, "25 40 31 41"), n -> {
                n.addTextBox("Inner", LABEL);
                return List.of(n.getTextBox(INNER, 0), n.getTextBox("Inner", 0), n.getTextBoxCount(INNER),
                    stored(n, "SCREENCOMMENT").get(2));
            }),
            // Deleting index 0 of three moves the others down.
            new Reading(List.of(2, new TextBox("Second", new Rectangle(5, 50, 41, 21)), LABEL), n -> {
                n.addTextBox(GROUP, LABEL);
                n.deleteTextBox("Group", 0);
                return List.of(n.getTextBoxCount(GROUP), n.getTextBox(GROUP, 0), n.getTextBox(GROUP, 1));
            }),
            new Reading(List.of(new TextBox("", new Rectangle(-3, -3, -7, 0)), 2), n -> {
                n.setTextBox(GROUP, 1, new TextBox("", new Rectangle(-3, -3, -7, 0)));
                return List.of(n.getTextBox("Group", 1), n.getTextBoxCount(GROUP));
            }));
    }

    @Test
    void refusalsLeaveTheBoxesAsTheyWere() {
        assertRefusals(
            new Refusal("Invalid textbox index: 0", 0, n -> n.getTextBox(MAIN, 0), n -> n.deleteTextBox(INNER, 0),
                n -> n.setTextBox(MAIN, 0, LABEL)),
            new Refusal("Invalid textbox index: 2", 0, n -> n.getTextBox("Group", 2), n -> n.deleteTextBox(GROUP, 2),
                // The index is checked before the box.
                n -> n.setTextBox(GROUP, 2, null)),
            new Refusal("Negative textbox index", 0, n -> n.getTextBox(GROUP, -1), n -> n.deleteTextBox("Group", -1),
                n -> n.setTextBox(MAIN, -1, LABEL)),
            new Refusal("Invalid submodel handle: " + (MAIN + 3), 0, n -> n.getTextBoxCount(MAIN + 3),
                n -> n.addTextBox(MAIN + 3, LABEL), n -> n.getTextBox(MAIN + 3, -1)),
            new Refusal("Invalid submodel id: 'Nowhere'", 0, n -> n.getTextBoxCount("Nowhere"),
                n -> n.addTextBox("Nowhere", LABEL), n -> n.setTextBox("Nowhere", 0, LABEL),
                n -> n.deleteTextBox("Nowhere", 0), n -> n.getTextBox("Nowhere", 0)),
            new Refusal("Unexpected null Java string.", 0, n -> n.addTextBox(GROUP, new TextBox(null, new Rectangle())),
                n -> n.setTextBox(GROUP, 0, new TextBox(null, new Rectangle())), n -> n.getTextBoxCount(null)),
            new Refusal("TextBox cannot be null", 0, n -> n.addTextBox(GROUP, null), n -> n.setTextBox("Group", 1, null)),
            new Refusal("TextBox position cannot be null", 0, n -> n.addTextBox(MAIN, new TextBox("x", null)),
                n -> n.setTextBox(GROUP, 0, new TextBox("x", null))));
    }
}
