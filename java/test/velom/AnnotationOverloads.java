package velom;

import java.awt.Color;
import java.awt.Rectangle;
import java.lang.reflect.Method;
import java.util.Map;
import java.util.Set;
import velom.OverloadsTest.Kind;
import velom.OverloadsTest.Target;

/**
 * What the overload test needs to know of the methods drawing, grouping and annotating the network:
 * which parameters name a submodel, the submodels of the fixture, and arguments of their types.
 */
final class AnnotationOverloads {
    static final int MAIN = 0x8000;
    static final int GROUP = MAIN + 1;
    static final int INNER = MAIN + 2;

    /** Methods whose first parameter names a submodel. */
    static final Set<String> ON_SUBMODEL = Set.of("addSubmodel", "deleteSubmodel", "setSubmodelName",
        "getSubmodelName", "setSubmodelDescription", "setSubmodelDescrpition", "getSubmodelDescription",
        "setSubmodelOfNode", "setSubmodelOfSubmodel", "getSubmodelOfSubmodel", "getSubmodelPosition",
        "setSubmodelPosition", "getTextBoxCount", "getTextBox", "setTextBox", "addTextBox", "deleteTextBox");

    static final Map<Class<?>, Object> VALUES = Map.of(Color.class, new Color(0x123456), TextBox.class,
        new TextBox("Fresh", new Rectangle(1, 2, 3, 4)), UserProperty[].class,
        new UserProperty[] {new UserProperty("Fresh", "v")}, DocItemInfo[].class,
        new DocItemInfo[] {new DocItemInfo("Fresh", "p")});

    static final Target[] BAD_TARGETS = {
        new Target(Kind.SUBMODEL, null, "Nowhere", MAIN + 3, "Invalid submodel id: 'Nowhere'",
            "Invalid submodel handle: " + (MAIN + 3)),
        new Target(Kind.SUBMODEL, null, null, -1, "Unexpected null Java string.", "Invalid submodel handle: -1"),
        new Target(Kind.MEMBER, null, "group", 3, "Invalid submodel id: 'group'", "Invalid submodel handle: 3"),
    };

    private AnnotationOverloads() {}

    /** The kind of thing a parameter names, or null to leave it to the general rule. */
    static Kind kind(Method method, int position) {
        Class<?> type = method.getParameterTypes()[position];
        if (type != int.class && type != String.class) return null;
        String name = method.getName();
        if (position == 0) return ON_SUBMODEL.contains(name) ? Kind.SUBMODEL : null;
        if (position != 1) return null;
        return switch (name) {
            case "setSubmodelOfNode" -> Kind.NODE;
            case "setSubmodelOfSubmodel" -> Kind.MEMBER;
            case "getOutcomeDocumentation", "setOutcomeDocumentation" -> Kind.OUTCOME;
            default -> null;
        };
    }

    /** Methods whose int arguments are coordinates and sizes: given distinct values, so that none is taken for another. */
    static boolean isGeometry(Method method) {
        return method.getName().matches("set(Node|Submodel)Position|setNodeChartSize|setNodeBorderWidth");
    }

    /** The String form of setSubmodelDescription, which has a name of its own, and that method. */
    static Method[] misnamedPair() {
        try {
            return new Method[] {Network.class.getMethod("setSubmodelDescrpition", String.class, String.class),
                Network.class.getMethod("setSubmodelDescription", int.class, String.class)};
        } catch (NoSuchMethodException e) {
            throw new AssertionError(e);
        }
    }

    /** Group (32769) with one text box and Inner (32770), both in the main submodel. */
    static void addSubmodels(Network net) {
        net.addSubmodel(MAIN, "Group");
        net.addSubmodel(MAIN, "Inner");
        net.addTextBox(GROUP, new TextBox("Label", new Rectangle(0, 0, 10, 10)));
    }

    static Map<Kind, Target> validTargets() {
        return Map.of(Kind.SUBMODEL, new Target(Kind.SUBMODEL, null, "Group", GROUP, null, null),
            Kind.MEMBER, new Target(Kind.MEMBER, null, "Inner", INNER, null, null));
    }
}
