package velom;

import static org.junit.jupiter.api.Assertions.assertThrows;
import static velom.Annotations.MANUAL;
import static velom.Annotations.SITE;
import static velom.Annotations.assertReadings;
import static velom.Annotations.assertRefusals;

import java.util.List;
import velom.Annotations.Reading;
import velom.Annotations.Refusal;
import org.junit.jupiter.api.Test;

/** User properties of the network and its nodes, documentation of nodes and outcomes. */
class UserPropertiesTest {
    static final UserProperty AUTHOR = new UserProperty("Author", "Ann");
    static final UserProperty EMPTY = new UserProperty("Note", "");
    static final DocItemInfo OTHER = new DocItemInfo("Manual", "docs/b.pdf");

    /** A property read with the field ids of the first element's class. */
    static final class Tagged extends UserProperty {
        Tagged(String name, String value) {
            super(name, value);
        }
    }

    static List<Object> all(Object[]... arrays) {
        return java.util.Arrays.stream(arrays).map(a -> (Object) List.of(a)).toList();
    }

    @Test
    void readingsInTheOrderSet() {
        assertReadings(
            new Reading(all(new UserProperty[] {AUTHOR}, new UserProperty[] {new UserProperty("Unit", "cm")},
                new UserProperty[0], new DocItemInfo[] {MANUAL, SITE}, new DocItemInfo[] {SITE}, new DocItemInfo[0],
                new DocItemInfo[0]), n -> all(n.getUserProperties(), n.getNodeUserProperties("A"),
                n.getNodeUserProperties(2), n.getNodeDocumentation("A"), n.getOutcomeDocumentation(0, "State0"),
                n.getOutcomeDocumentation("A", 1), n.getNodeDocumentation(3))),
            // A null or an empty array removes every property; a later array replaces, never merges.
            new Reading(all(new UserProperty[0], new UserProperty[0], new UserProperty[] {EMPTY, AUTHOR}), n -> {
                n.setUserProperties(null);
                UserProperty[] none = n.getUserProperties();
                n.setNodeUserProperties(0, new UserProperty[0]);
                UserProperty[] cleared = n.getNodeUserProperties(0);
                n.setNodeUserProperties("B", new UserProperty[] {new Tagged("Unit", "m")});
                n.setNodeUserProperties("B", new UserProperty[] {new Tagged("Note", ""), AUTHOR});
                return all(none, cleared, n.getNodeUserProperties(2));
            }),
            // Items with the same title are all kept, in order; an empty array clears an outcome.
            new Reading(all(new DocItemInfo[] {OTHER, MANUAL, OTHER}, new DocItemInfo[] {MANUAL}, new DocItemInfo[0]),
                n -> {
                    n.setNodeDocumentation("B", new DocItemInfo[] {OTHER, MANUAL, OTHER});
                    n.setOutcomeDocumentation("A", "State1", new DocItemInfo[] {MANUAL});
                    n.setOutcomeDocumentation(0, 0, new DocItemInfo[0]);
                    return all(n.getNodeDocumentation(2), n.getOutcomeDocumentation("A", "State1"),
                        n.getOutcomeDocumentation("A", 0));
                }),
            // A refused node array leaves the items before the bad one.
            new Reading(List.of(OTHER, SITE), n -> {
                assertThrows(VELOMException.class, () -> n.setNodeDocumentation(0, new DocItemInfo[] {OTHER, SITE, null}));
                return List.of(n.getNodeDocumentation(0));
            }));
    }

    @Test
    void refusalsLeaveEveryListAsItWas() {
        UserProperty[] nullSecond = {EMPTY, null};
        DocItemInfo[] nullFirst = {null, MANUAL};
        assertRefusals(
            new Refusal("Properties array element name can't be null (index 1)", 0, n -> n.setUserProperties(nullSecond),
                n -> n.setNodeUserProperties(0, nullSecond), n -> n.setNodeUserProperties("B", nullSecond)),
            new Refusal("Unexpected null Java string.", 0,
                n -> n.setUserProperties(new UserProperty[] {EMPTY, new UserProperty(null, "v")}),
                n -> n.setNodeUserProperties(0, new UserProperty[] {new UserProperty("Unit", null)}),
                n -> n.setOutcomeDocumentation(0, 0, new DocItemInfo[] {SITE, new DocItemInfo("t", null)})),
            new Refusal("Invalid outcome identifier: null", 0, n -> n.getOutcomeDocumentation(0, (String) null),
                n -> n.setOutcomeDocumentation(1, null, null)),
            new Refusal("Duplicate property name: Note", 0,
                n -> n.setUserProperties(new UserProperty[] {EMPTY, AUTHOR, new Tagged("Note", "again")})),
            new Refusal("Can't add property (2nd,v), error code: -2", 0,
                n -> n.setUserProperties(new UserProperty[] {AUTHOR, new UserProperty("2nd", "v")})),
            new Refusal("Can't add property (,v), error code: -2", 0,
                n -> n.setNodeUserProperties("A", new UserProperty[] {new UserProperty("", "v")})),
            new Refusal("Can't add property (has blank,), error code: -2", 0,
                n -> n.setNodeUserProperties(2, new UserProperty[] {new UserProperty("has blank", "")})),
            new Refusal("Documentation array element name can't be null (index 0)", 0,
                n -> n.setOutcomeDocumentation("A", 0, nullFirst), n -> n.setNodeDocumentation(2, nullFirst)),
            new Refusal("Documentation array cannot be null", 0, n -> n.setNodeDocumentation(0, null),
                n -> n.setOutcomeDocumentation(0, 1, null)),
            new Refusal("Invalid node handle: 1", 0, n -> n.getNodeUserProperties(1), n -> n.setNodeDocumentation(1, null),
                n -> n.setOutcomeDocumentation(1, 0, null), n -> n.getOutcomeDocumentation(1, "State0")),
            new Refusal("Invalid node identifier: 'Gone'", 0, n -> n.setNodeUserProperties("Gone", null),
                n -> n.getNodeDocumentation("Gone"), n -> n.getOutcomeDocumentation("Gone", "State0")),
            new Refusal("Invalid outcome index 2 for node 'A', valid indices are 0..1", 0,
                n -> n.getOutcomeDocumentation(0, 2), n -> n.setOutcomeDocumentation("A", 2, new DocItemInfo[0])),
            new Refusal("Invalid outcome identifier 'Low' for node 'A'", 0, n -> n.getOutcomeDocumentation("A", "Low")),
            new Refusal("Node U has invalid definition type: TABLE", 0, n -> n.getOutcomeDocumentation(3, 0),
                n -> n.setOutcomeDocumentation("U", 0, new DocItemInfo[0])));
    }
}
