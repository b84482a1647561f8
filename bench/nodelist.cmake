brevora_bench(nodelist nodelist)
