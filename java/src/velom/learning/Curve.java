package velom.learning;

import java.util.Arrays;

/**
 * Points of a curve of a validation run, point i at (x[i], y[i]), with one value that sums the
 * curve: the area under an ROC curve, the Hosmer-Lemeshow statistic of a binned calibration curve,
 * or 0 for a moving-average calibration curve.
 */
public final class Curve {
    private final double[] x;
    private final double[] y;
    private final double value;

    /**
     * A curve of the points (x[i], y[i]) and its summary value; the arrays have equal length.
     *
     * @param x the first coordinates of the points, copied
     * @param y the second coordinates of the points, copied
     * @param value the summary value
     * @throws IllegalArgumentException when the arrays' lengths differ
     */
    public Curve(double[] x, double[] y, double value) {
        if (x.length != y.length) {
            throw new IllegalArgumentException("x and y have different lengths: " + x.length + " and " + y.length);
        }
        this.x = x.clone();
        this.y = y.clone();
        this.value = value;
    }

    /**
     * The first coordinates of the points, in order.
     *
     * @return a copy of the x values
     */
    public double[] getX() {
        return x.clone();
    }

    /**
     * The second coordinates of the points, in order.
     *
     * @return a copy of the y values
     */
    public double[] getY() {
        return y.clone();
    }

    /**
     * Number of points.
     *
     * @return the point count
     */
    public int getPointCount() {
        return x.length;
    }

    /**
     * The summary value: ROC area, Hosmer-Lemeshow statistic, or 0.
     *
     * @return the value
     */
    public double getValue() {
        return value;
    }

    @Override
    public String toString() {
        return "Curve(" + x.length + " points, value " + value + ", x " + Arrays.toString(x) + ", y "
            + Arrays.toString(y) + ")";
    }
}
