brevora_bench(lzhuf msgbase)
