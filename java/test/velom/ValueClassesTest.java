package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;

import java.awt.Rectangle;
import java.util.function.Function;
import java.util.function.Supplier;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.MethodSource;
import velom.learning.Curve;
import velom.learning.DataMatch;

/** The plain value classes: equal exactly when every field is; a Curve keeps copies of its arrays. */
class ValueClassesTest {
    /**
     * A value class made from its constructor's arguments: fields gives a fresh set (new arrays
     * each time), others a different value for each of them.
     */
    record ValueClass(String name, Function<Object[], Object> make, Supplier<Object[]> fields, Object... others) {
        @Override
        public String toString() {
            return name;
        }
    }

    static ObservationInfo observation(int node) {
        return new ObservationInfo(node, 0.5, 1.0, 0.25, new double[] {0.4, 0.6}, new double[] {0.1, 0.9}, null);
    }

    static FaultInfo fault(int outcome) {
        return new FaultInfo(0, 1, outcome, 0.5, true);
    }

    static Stream<ValueClass> valueClasses() {
        return Stream.of(
            new ValueClass("FaultInfo",
                f -> new FaultInfo((int) f[0], (int) f[1], (int) f[2], (double) f[3], (boolean) f[4]),
                () -> new Object[] {3, 1, 2, 0.25, true}, 4, 0, 1, 0.5, false),
            new ValueClass("DataMatch", f -> new DataMatch((int) f[0], (int) f[1], (int) f[2]),
                () -> new Object[] {0, 1, 0}, 1, 0, 2),
            new ValueClass("ObservationInfo",
                f -> new ObservationInfo((int) f[0], (double) f[1], (double) f[2], (double) f[3], (double[]) f[4],
                    (double[]) f[5], (double[]) f[6]),
                () -> new Object[] {2, 0.5, 1.0, 0.25, new double[] {0.4, 0.6}, new double[] {0.1, 0.9},
                    new double[] {0.3, -0.3}},
                3, 0.75, 2.0, 0.5, new double[] {0.6, 0.4}, null, new double[] {0.3}),
            new ValueClass("UserProperty", f -> new UserProperty((String) f[0], (String) f[1]),
                () -> new Object[] {"cost", "12"}, "price", "13"),
            new ValueClass("DocItemInfo", f -> new DocItemInfo((String) f[0], (String) f[1]),
                () -> new Object[] {"Manual", "doc/manual.pdf"}, "Guide", "doc/guide.pdf"),
            new ValueClass("TextBox", f -> new TextBox((String) f[0], (Rectangle) f[1]),
                () -> new Object[] {"note", new Rectangle(1, 2, 30, 40)}, "memo", new Rectangle(1, 2, 30, 41)),
            new ValueClass("DiagResults", f -> new DiagResults((ObservationInfo[]) f[0], (FaultInfo[]) f[1]),
                () -> new Object[] {new ObservationInfo[] {observation(2)}, new FaultInfo[] {fault(1)}},
                new ObservationInfo[] {observation(3)}, new FaultInfo[] {fault(0)}));
    }

    @ParameterizedTest
    @MethodSource("valueClasses")
    void equalExactlyWhenEveryFieldIs(ValueClass type) {
        Object value = type.make().apply(type.fields().get());
        Object same = type.make().apply(type.fields().get());
        assertEquals(value, same);
        assertEquals(value.hashCode(), same.hashCode());
        for (int i = 0; i < type.others().length; i++) {
            Object[] fields = type.fields().get();
            fields[i] = type.others()[i];
            Object differing = type.make().apply(fields);
            assertNotEquals(value, differing, type + " differing in field " + i);
            assertNotEquals(differing, value, type + " differing in field " + i);
        }
    }

    @Test
    void curveKeepsItsOwnCopiesOfThePoints() {
        double[] x = {0.0, 1.0};
        double[] y = {0.25, 0.75};
        Curve curve = new Curve(x, y, 0.5);
        x[0] = 9;
        y[0] = 9;
        curve.getX()[1] = 9;
        curve.getY()[1] = 9;
        assertArrayEquals(new double[] {0.0, 1.0}, curve.getX());
        assertArrayEquals(new double[] {0.25, 0.75}, curve.getY());
        assertEquals(2, curve.getPointCount());
        assertEquals(0.5, curve.getValue());
    }
}
